# Fails when the application executable carries the developer snapshot tooling: the preview
# stores, the scene lists or the runner. Run by CTest with -DEXECUTABLE=<program> -DNM=<nm>.
execute_process(COMMAND "${NM}" -C "${EXECUTABLE}" OUTPUT_VARIABLE symbols RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "nm could not read ${EXECUTABLE}")
endif()
foreach(forbidden "SnapshotKit::" "CorlaEngine::PreviewStores")
  string(FIND "${symbols}" "${forbidden}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the application carries developer tooling: ${forbidden}")
  endif()
endforeach()
