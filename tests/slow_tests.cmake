# Read by ctest after the discovered tests of grimpaw_tests: the tests that take long in real time
# are labelled `slow`. ./test runs them in its first (GCC) pass and leaves them out of the
# sanitizer pass; `ctest -LE slow` leaves them out of a run by hand (docs/testing.md).
set_tests_properties(
  Replay.ARunInARealWindowWithAFocusLossReSimulatesHeadlessToItsResults
  PROPERTIES LABELS slow)
