# The insurer and payment-method masters: their stores, then their screens.
list(APPEND PV_BILLING_SOURCES insurerstore.cpp paymentmethodstore.cpp)
list(APPEND PV_BILLING_SCREEN_SOURCES tfseguros.cpp tfseguros2.cpp tfformasp.cpp tfformasp2.cpp)
