# What `cmake --install` and the Debian package (cpack -G DEB) hold on Linux:
# the tool, its manual page gzipped as Debian has it, the licence in Debian's
# machine-readable form, the changelog, the bash completion and the example
# area with the nightly-run examples, none of them enabled.
set(ZEL_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/zel-cnt)

# The package's changelog must name the version being built.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog ZEL_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT ZEL_CHANGELOG_TOP MATCHES "^zel-cnt \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog begins with '${ZEL_CHANGELOG_TOP}', "
                      "not with version ${PROJECT_VERSION}")
endif()

# gzip -9n: the smallest file and no name or time in it, so that the same
# sources make the same package.
foreach(source doc/zel_cnt.1 packaging/changelog)
  get_filename_component(name ${source} NAME)
  add_custom_command(OUTPUT ${name}.gz
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/${source} > ${name}.gz
    DEPENDS ${source} VERBATIM)
  list(APPEND ZEL_GZIPPED ${PROJECT_BINARY_DIR}/${name}.gz)
endforeach()
add_custom_target(gzipped_documents ALL DEPENDS ${ZEL_GZIPPED})
# The install takes them too: building the tool alone (--target zel_cnt)
# makes them, so that `cmake --install` after it finds every file it copies.
add_dependencies(zel_cnt gzipped_documents)

install(TARGETS zel_cnt RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/zel_cnt.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/copyright ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${ZEL_DOC_DIR})
install(DIRECTORY examples/ DESTINATION ${ZEL_DOC_DIR}/examples)
# Where bash-completion looks for a command's completion when it is first
# completed.
install(FILES packaging/zel_cnt.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME zel_cnt)
# A build linked statically (the ARM ones) says so to lintian, which takes
# every static program for an oversight.
if(CMAKE_EXE_LINKER_FLAGS MATCHES "(^| )-static( |$)")
  install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
          RENAME zel-cnt)
endif()

set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION
"zel_cnt is for the sysop of a bulletin board's file areas. A configuration
names, for each file area, the listing file that catalogues it; zel_cnt
counts the files each listing holds, adds up their sizes and writes the
report display file (the bulletin) the board shows its callers: in PCBoard's
@X colour codes, ANSI, pipe or Ctrl-A codes, as plain text or as JSON.
.
Listings made under DOS are read byte for byte, DOS paths in the
configuration are found on Linux, and the report is replaced whole or not
at all, so that a nightly run from cron or a systemd timer can never leave
the callers a half-written bulletin.")
