# cpack -G ZIP: zel_cnt-X.Y.Z-win64.zip, one folder for a sysop on Windows:
# the tool, a README.txt on running it (no building), LICENSE.txt, the
# manual as plain text and the example area, every text file in CR LF.
find_program(GROFF groff REQUIRED)
configure_file(packaging/windows/README.txt.in README.lf.txt @ONLY)
add_custom_command(OUTPUT zel_cnt.lf.txt
  COMMAND ${GROFF} -man -Tascii -P-c -P-b -P-u ${PROJECT_SOURCE_DIR}/doc/zel_cnt.1 > zel_cnt.lf.txt
  DEPENDS doc/zel_cnt.1 VERBATIM)
set(ZEL_ZIP_TEXTS
  "${PROJECT_BINARY_DIR}/README.lf.txt|README.txt"
  "${PROJECT_SOURCE_DIR}/LICENSE|LICENSE.txt"
  "${PROJECT_BINARY_DIR}/zel_cnt.lf.txt|zel_cnt.txt")
set(ZEL_ZIP_FILES)
foreach(pair ${ZEL_ZIP_TEXTS})
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  add_custom_command(OUTPUT ${to}
    COMMAND ${CMAKE_COMMAND} -DIN=${from} -DOUT=${PROJECT_BINARY_DIR}/${to}
            -P ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake
    DEPENDS ${from} ${PROJECT_SOURCE_DIR}/cmake/crlf.cmake VERBATIM)
  list(APPEND ZEL_ZIP_FILES ${PROJECT_BINARY_DIR}/${to})
endforeach()
add_custom_target(zip_texts ALL DEPENDS ${ZEL_ZIP_FILES})

install(TARGETS zel_cnt RUNTIME DESTINATION .)
install(FILES ${ZEL_ZIP_FILES} DESTINATION .)
# The example area, already CR LF; the nightly runs for cron and systemd are
# Linux's (README.txt tells of the Task Scheduler).
install(DIRECTORY examples/ DESTINATION examples
        PATTERN crontab EXCLUDE PATTERN "*.service" EXCLUDE PATTERN "*.timer" EXCLUDE)
set(CPACK_PACKAGE_FILE_NAME zel_cnt-${PROJECT_VERSION}-win64)
