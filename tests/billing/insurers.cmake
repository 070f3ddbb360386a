# The insurer and payment-method masters: their stores and screens, and two workstations on them.
list(APPEND PV_BILLING_TEST_SOURCES insurers_test.cpp paymentmethods_test.cpp insurerscreens_test.cpp)
list(APPEND PV_BILLING_SERVER_TEST_SOURCES insurerserver_test.cpp)
