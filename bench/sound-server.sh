# Shell functions that start a sound server of our own, PulseAudio or
# PipeWire, with one null sink that plays in real time, in a temporary
# directory; nothing of the user's session is used or changed. Source this
# file, then:
#
#   sound_server_start KIND RATE [QUANTUM]   KIND: pulseaudio or pipewire;
#                                            QUANTUM: PipeWire's (256)
#   sound_server_exec COMMAND [ARGS...]      runs COMMAND with ALSA's
#                                            "default" PCM going to the server
#   sound_server_record FILE                 records what the sink plays
#                                            (s16, mono, RATE) into FILE
#   sound_server_stop                        ends everything it started
#
# The sink is mono signed 16-bit at RATE. On PipeWire the graph runs at RATE
# with a fixed quantum, and ALSA reaches it through PipeWire's ALSA plugin
# (unpacked by script/bootstrap into .cache/pipewire-alsa, or
# $TONKEL_PIPEWIRE_ALSA_PLUGIN_DIR), named in a private HOME/.asoundrc.
# sound_server_start sets a trap on EXIT that calls sound_server_stop.

sound_server_dir=
sound_server_pids=()
sound_server_env=()
sound_server_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

sound_server_stop() {
  local pid
  # Newest first: the recorder and the session manager before the server.
  for ((i = ${#sound_server_pids[@]} - 1; i >= 0; i--)); do
    pid=${sound_server_pids[i]}
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  sound_server_pids=()
  sound_server_env=()
  [ -n "$sound_server_dir" ] && rm -rf "$sound_server_dir"
  sound_server_dir=
}

sound_server_wait_for() { # TRIES COMMAND...: true once COMMAND succeeds
  local tries=$1
  shift
  for ((i = 0; i < tries; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  return 1
}

sound_server_start() {
  local kind=$1 rate=$2 quantum=${3:-256}
  sound_server_dir=$(mktemp -d)
  trap sound_server_stop EXIT
  local d=$sound_server_dir
  mkdir -p "$d/home" "$d/runtime" "$d/config" "$d/state"
  chmod 700 "$d/runtime"
  local base=(PATH="$PATH" LANG="${LANG:-C.UTF-8}" HOME="$d/home" XDG_RUNTIME_DIR="$d/runtime" XDG_CONFIG_HOME="$d/config"
              XDG_STATE_HOME="$d/state")
  case "$kind" in
  pulseaudio)
    mkdir -p "$d/config/pulse"
    echo "flat-volumes = no" >"$d/config/pulse/daemon.conf"
    cat >"$d/server.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$d/runtime/native
load-module module-null-sink sink_name=tonkel_sink rate=$rate format=s16le channels=1 norewinds=1
set-default-sink tonkel_sink
set-sink-volume tonkel_sink 65536
PA
    sound_server_env=("${base[@]}" PULSE_RUNTIME_PATH="$d/runtime" PULSE_STATE_PATH="$d/state"
                      PULSE_SERVER="unix:$d/runtime/native")
    sound_server_spawn pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
      --use-pid-file=no --log-target=stderr --log-level=error --disable-shm=yes -F "$d/server.pa" &
    sound_server_pids+=($!)
    sound_server_wait_for 200 env -i "${sound_server_env[@]}" sh -c 'pactl list short sinks | grep -q tonkel_sink' || {
      echo "PulseAudio did not come up" >&2
      return 1
    }
    ;;
  pipewire)
    local arch plugins
    arch=$(dpkg-architecture -qDEB_HOST_MULTIARCH 2>/dev/null || gcc -print-multiarch)
    for plugins in "${TONKEL_PIPEWIRE_ALSA_PLUGIN_DIR:-}" \
                   "$sound_server_root/.cache/pipewire-alsa/usr/lib/$arch/alsa-lib" "/usr/lib/$arch/alsa-lib"; do
      [ -n "$plugins" ] && [ -e "$plugins/libasound_module_pcm_pipewire.so" ] && break
      plugins=
    done
    if [ -z "$plugins" ]; then
      echo "PipeWire's ALSA plugin is missing: run script/bootstrap" >&2
      return 1
    fi
    cat >"$d/home/.asoundrc" <<ALSA
pcm_type.pipewire { lib "$plugins/libasound_module_pcm_pipewire.so" }
ctl_type.pipewire { lib "$plugins/libasound_module_ctl_pipewire.so" }
pcm.!default { type pipewire }
ctl.!default { type pipewire }
ALSA
    mkdir -p "$d/config/wireplumber/main.lua.d" "$d/config/wireplumber/bluetooth.lua.d"
    printf '%s\n' "alsa_monitor.enabled = false" "v4l2_monitor.enabled = false" \
      "libcamera_monitor.enabled = false" >"$d/config/wireplumber/main.lua.d/51-tonkel.lua"
    echo "bluez_monitor.enabled = false" >"$d/config/wireplumber/bluetooth.lua.d/51-tonkel.lua"
    cat >"$d/pipewire.conf" <<CONF
context.properties = {
    core.daemon = true
    core.name = pipewire-0
    default.clock.rate = $rate
    default.clock.allowed-rates = [ $rate ]
    default.clock.quantum = $quantum
    default.clock.min-quantum = $quantum
    default.clock.max-quantum = $quantum
    support.dbus = false
    mem.allow-mlock = false
    log.level = 1
}
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.* = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-rt args = { nice.level = -11 } flags = [ ifexists nofail ] }
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-access args = { } }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-spa-node-factory }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-link-factory }
    { name = libpipewire-module-session-manager }
]
context.objects = [
    { factory = spa-node-factory
        args = { factory.name = support.node.driver node.name = Dummy-Driver
                 node.group = pipewire.dummy priority.driver = 20000 } }
    { factory = adapter
        args = { factory.name = support.null-audio-sink node.name = tonkel_sink
                 node.description = tonkel_sink media.class = Audio/Sink
                 audio.rate = $rate audio.channels = 1 audio.position = [ MONO ]
                 monitor.channel-volumes = false } }
]
CONF
    local bus="unix:path=$d/runtime/bus"
    sound_server_env=("${base[@]}" PIPEWIRE_RUNTIME_DIR="$d/runtime" DBUS_SESSION_BUS_ADDRESS="$bus"
                      PULSE_SERVER="unix:$d/runtime/no-pulseaudio")
    sound_server_spawn dbus-daemon --session --nofork --nopidfile --address="$bus" \
      2>/dev/null &
    sound_server_pids+=($!)
    sound_server_wait_for 100 test -S "$d/runtime/bus"
    sound_server_spawn pipewire -c "$d/pipewire.conf" &
    sound_server_pids+=($!)
    sound_server_wait_for 100 test -S "$d/runtime/pipewire-0"
    sound_server_spawn wireplumber >/dev/null 2>"$d/wireplumber.log" &
    sound_server_pids+=($!)
    # WirePlumber names the default sink once it links streams.
    sound_server_wait_for 200 env -i "${sound_server_env[@]}" sh -c \
      'pw-metadata -n default 0 default.audio.sink | grep -q "\"tonkel_sink\""' || {
      echo "PipeWire did not come up" >&2
      return 1
    }
    ;;
  *)
    echo "unknown sound server: $kind (pulseaudio or pipewire)" >&2
    return 1
    ;;
  esac
  sound_server_kind=$kind
  sound_server_rate=$rate
}

sound_server_exec() {
  env -i "${sound_server_env[@]}" "$@"
}

# Run in the background (&): starts what sound_server_stop ends, and what
# also ends when this shell dies.
sound_server_spawn() {
  if command -v setpriv >/dev/null; then
    exec env -i "${sound_server_env[@]}" setpriv --pdeathsig TERM "$@"
  else
    exec env -i "${sound_server_env[@]}" "$@"
  fi
}

sound_server_record() {
  local file=$1
  if [ "$sound_server_kind" = pipewire ]; then
    sound_server_spawn env PIPEWIRE_CONFIG_NAME=client-rt.conf pw-record --target tonkel_sink -P '{ stream.capture.sink = true }' \
      --rate "$sound_server_rate" --channels 1 --format s16 --latency 256 - >"$file" &
  else
    sound_server_spawn parec --device=tonkel_sink.monitor --raw --format=s16le --rate="$sound_server_rate" \
      --channels=1 --latency-msec=10 >"$file" &
  fi
  sound_server_pids+=($!)
  # Under way once the first frames (silence while nothing plays) are in.
  sound_server_wait_for 100 test -s "$file"
}
