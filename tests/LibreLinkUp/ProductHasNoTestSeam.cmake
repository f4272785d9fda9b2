# Fails when the product's LibreLinkUp library holds a way to send the client elsewhere or
# to trust another certificate: those belong to the loopback peer's library, which only
# tests and benchmarks link. Run by CTest with -DARCHIVE=<library> -DNM=<nm>.
execute_process(COMMAND "${NM}" -C "${ARCHIVE}" OUTPUT_VARIABLE symbols RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm could not read ${ARCHIVE}")
endif()
set(failed FALSE)
foreach(forbidden
    "routeToLoopbackPeerForTesting"
    "ScopedHostTable"
    "QSslConfiguration::setCaCertificates"
    "QSslConfiguration::addCaCertificate"
    "QSslConfiguration::setDefaultConfiguration"
    "QNetworkAccessManager::setProxy")
  string(FIND "${symbols}" "${forbidden}" at)
  if(NOT at EQUAL -1)
    message(SEND_ERROR "the product library refers to ${forbidden}")
    set(failed TRUE)
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "the product library carries a test seam")
endif()
