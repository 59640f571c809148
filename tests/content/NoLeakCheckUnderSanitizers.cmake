# Read by ctest after the discovered tests are defined (sanitizer build only).
# Same options as `make test-asan` with the leak check off; the shop's code
# paths stay leak-checked by the shop rule tests and the other GL tests that
# draw the shop's icons.
set_tests_properties(ShopScreenshot.FourTabsShowCardsWithIconsAndTheTurningPreview PROPERTIES
                     ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=0")
