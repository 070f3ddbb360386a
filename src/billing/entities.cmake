# The invoicing entities: their store (series and counters included) and their two screens.
list(APPEND PV_BILLING_SOURCES entitystore.cpp)
list(APPEND PV_BILLING_SCREEN_SOURCES tfempresas.cpp tfempresas2.cpp)
