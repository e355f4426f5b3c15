# Two short games of the engine against fairymax under the real xboard, pondering on (label
# "match"; .ci/run installs xboard, xvfb and fairymax). scripts/match fails the test on an
# unfinished game and on an illegal move, a time forfeit, a crash or stderr output of the engine.
set(QUILLMOOR_MATCH_DIR ${CMAKE_BINARY_DIR}/match-test)
add_test(NAME match_fairymax
  COMMAND bash -c "rm -rf \"$1\" && exec bash \"$2\" --engine \"$3\" --opponent fairymax --games 2 --tc 0:10 --inc 0.1 --ponder on --out \"$1\""
          match ${QUILLMOOR_MATCH_DIR} ${CMAKE_SOURCE_DIR}/scripts/match $<TARGET_FILE:quillmoor>)
set_tests_properties(match_fairymax PROPERTIES LABELS match TIMEOUT 600)

# The same under settings from the interface (gui_options = 1): xboard accepts every option the
# engine offers, sends "memory 64", "cores 2" and two options, and two games end normally.
add_test(NAME match_gui_options
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/test-gui-options $<TARGET_FILE:quillmoor>)
set_tests_properties(match_gui_options PROPERTIES LABELS match TIMEOUT 600)
