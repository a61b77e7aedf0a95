# The tests of the core that need nothing but the standard library, the
# test doubles and GoogleTest, with the support files they use. Every
# platform's build runs them, so the behaviour is tested where it runs: the
# Start command and its boxes, the sound card's sequencer and synthesiser,
# the speaker's run table and timer chip, all through the shell's controller
# with no toolkit.
set(TONKEL_CORE_TESTS
  integer_conversion_test
  shell_controller_test
  soundcard_golden_test
  soundcard_sequencer_test
  soundcard_synth_test
  speaker_run_table_test
  speaker_timer_chip_test
  start_command_test
  subsystems_without_window_test
  text_utf8_test)
set(TONKEL_CORE_TEST_SUPPORT
  support/recording_devices.cpp support/recording_devices.h
  support/recording_dialogs.cpp support/recording_dialogs.h
  support/shell_fixture.cpp support/shell_fixture.h
  support/speaker_chip_model.cpp support/speaker_chip_model.h
  support/hint_messages.h support/slot_frequencies.h)
