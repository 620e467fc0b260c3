# Run by `cmake --install` with CT_ENTRY (the desktop entry of the sources),
# CT_STAGE (a folder of the build to write the installed entry in), CT_BINDIR
# and CT_APPDIR (the folders of the program and of the entry below the
# prefix).
#
# File managers that start a program by the entry's Exec line (GNOME's gio
# among them) look the bare name up on their own PATH, which often lacks
# ~/.local/bin: an install into a prefix names the installed program by its
# full path. An install into a staging folder (DESTDIR) builds a package,
# whose files land elsewhere, so the entry keeps the bare name, which the
# package's program folder puts on the path.
set(ct_program "corvane-tovrin")
if("$ENV{DESTDIR}" STREQUAL "")
  set(ct_bindir "${CT_BINDIR}")
  if(NOT IS_ABSOLUTE "${ct_bindir}")
    set(ct_bindir "${CMAKE_INSTALL_PREFIX}/${ct_bindir}")
  endif()
  set(ct_program "${ct_bindir}/corvane-tovrin")
  # A percent sign in the path: the format asks for it doubled, but gio
  # looks the program up by the Exec line's first word before it undoes the
  # doubling, finds no such file and refuses the whole entry. So the shell
  # starts the program, named by a later argument, where the doubling is
  # undone as for every argument.
  set(ct_through_shell FALSE)
  if(ct_program MATCHES "%")
    set(ct_through_shell TRUE)
  endif()
  # The Exec line's own quoting: a path with a reserved character goes in
  # double quotes, with its quote, backquote, dollar and backslash escaped,
  # and a percent sign doubled so it is no field code.
  string(REPLACE "%" "%%" ct_program "${ct_program}")
  if(ct_program MATCHES "[] \t\n\"'\\\\><~|&;$*?#()`[]")
    string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" ct_program "${ct_program}")
    set(ct_program "\"${ct_program}\"")
  endif()
  if(ct_through_shell)
    # The script runs its first argument with the rest (the file chosen).
    set(ct_program "/bin/sh -c \"exec \\\"\\$0\\\" \\\"\\$@\\\"\" ${ct_program}")
  endif()
  # The entry's string values escape a backslash once more.
  string(REPLACE "\\" "\\\\" ct_program "${ct_program}")
endif()
file(READ "${CT_ENTRY}" ct_text)
string(REPLACE "\nExec=corvane-tovrin " "\nExec=${ct_program} " ct_text "${ct_text}")
file(WRITE "${CT_STAGE}/corvane-tovrin.desktop" "${ct_text}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${CT_APPDIR}" TYPE FILE FILES "${CT_STAGE}/corvane-tovrin.desktop")
