# Run at the end of `cmake --install`, with CT_DATADIR set to the data folder
# below the prefix ("share"). A desktop knows a ".tovrin" file, and the
# program that opens it, only from the compiled MIME and desktop databases of
# the prefix; the XML and the entry alone leave the file unknown. An install
# into a staging folder (DESTDIR) leaves the databases to the package, whose
# triggers rebuild them where it is installed.
set(ct_data "${CT_DATADIR}")
if(NOT IS_ABSOLUTE "${ct_data}")
  set(ct_data "${CMAKE_INSTALL_PREFIX}/${ct_data}")
endif()
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  message(STATUS "DESTDIR is set: the MIME and desktop databases of ${ct_data} are left to the packaging")
  return()
endif()
# Tool, its Debian package, the folder it compiles.
foreach(ct_step "update-mime-database;shared-mime-info;mime" "update-desktop-database;desktop-file-utils;applications")
  list(GET ct_step 0 ct_tool)
  list(GET ct_step 1 ct_package)
  list(GET ct_step 2 ct_folder)
  set(ct_target "${ct_data}/${ct_folder}")
  unset(ct_tool_path)
  find_program(ct_tool_path ${ct_tool} NO_CACHE)
  if(NOT ct_tool_path)
    message(STATUS "${ct_tool} was not found (package ${ct_package}), so the desktop does not know the project "
                   "files yet; once it is installed, run: ${ct_tool} \"${ct_target}\"")
    continue()
  endif()
  message(STATUS "Updating: ${ct_target} (${ct_tool})")
  execute_process(COMMAND "${ct_tool_path}" "${ct_target}" RESULT_VARIABLE ct_result)
  if(NOT ct_result EQUAL 0)
    message(WARNING "${ct_tool} \"${ct_target}\" failed (${ct_result})")
  endif()
endforeach()
