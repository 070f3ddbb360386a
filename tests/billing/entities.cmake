# The invoicing entities: the store and its series and counters, the screens, and two workstations.
list(APPEND PV_BILLING_TEST_SOURCES entities_test.cpp entityscreens_test.cpp)
list(APPEND PV_BILLING_SERVER_TEST_SOURCES entityserver_test.cpp)
