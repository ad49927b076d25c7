# Builds a database file from SQL scripts: cmake -DSQLITE3=... -DOUTPUT=... -DSCRIPTS="a.sql;b.sql" -P
# BuildDatabase.cmake. The file appears only complete: it is built under a temporary name and renamed.
set(temporary "${OUTPUT}.tmp")
file(REMOVE "${temporary}")
set(commands)
foreach(script IN LISTS SCRIPTS)
  list(APPEND commands ".read ${script}")
endforeach()
execute_process(COMMAND "${SQLITE3}" -bail "${temporary}" ${commands}
  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
  file(REMOVE "${temporary}")
  message(FATAL_ERROR "Building ${OUTPUT} failed:\n${output}")
endif()
file(RENAME "${temporary}" "${OUTPUT}")
