list(APPEND PV_BILLING_SOURCES servicestore.cpp)
list(APPEND PV_BILLING_SCREEN_SOURCES tfservicios.cpp tfservicios2.cpp tfservicios3.cpp)
