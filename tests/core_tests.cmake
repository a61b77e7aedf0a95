# The tests of the core that need nothing but the standard library, the
# test doubles and GoogleTest, with the support files they use. Every
# platform's build runs them, so the core is tested where it runs.
set(TONKEL_CORE_TESTS
  integer_conversion_test
  soundcard_golden_test
  shell_controller_test
  subsystems_without_window_test
  text_utf8_test)
set(TONKEL_CORE_TEST_SUPPORT
  support/recording_devices.cpp support/recording_devices.h
  support/recording_dialogs.cpp support/recording_dialogs.h
  support/speaker_chip_model.cpp support/speaker_chip_model.h
  support/hint_messages.h support/slot_frequencies.h)
