# Run by cmake --install after the game's files are in place: the link
# <prefix>/bin/brannoc and the desktop entry, made now so that the prefix
# given when installing (and DESTDIR) holds for them. Set before: the bin and
# data folders relative to the prefix (brannoc_bindir, brannoc_datadir), the
# link's target relative to the bin folder (brannoc_link_target) and the
# entry's template (brannoc_desktop_template).
set(bin "${CMAKE_INSTALL_PREFIX}/${brannoc_bindir}")
file(MAKE_DIRECTORY "$ENV{DESTDIR}${bin}")
file(REMOVE "$ENV{DESTDIR}${bin}/brannoc")
file(CREATE_LINK "${brannoc_link_target}" "$ENV{DESTDIR}${bin}/brannoc" SYMBOLIC)
message(STATUS "Installing: $ENV{DESTDIR}${bin}/brannoc -> ${brannoc_link_target}")

# Exec takes the command quoted: inside the quotes a backslash, a double
# quote, a backquote and a dollar sign are escaped with a backslash; the
# value's own escapes then double every backslash, and a field code's
# percent sign is written twice.
set(command "${bin}/brannoc")
string(REPLACE "\\" "\\\\" command "${command}")
string(REPLACE "\"" "\\\"" command "${command}")
string(REPLACE "`" "\\`" command "${command}")
string(REPLACE "$" "\\$" command "${command}")
string(REPLACE "\\" "\\\\" command "${command}")
string(REPLACE "%" "%%" command "${command}")
file(READ "${brannoc_desktop_template}" desktop)
string(CONFIGURE "${desktop}" desktop @ONLY)
set(apps "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${brannoc_datadir}/applications")
file(MAKE_DIRECTORY "${apps}")
file(WRITE "${apps}/brannoc.desktop" "${desktop}")
message(STATUS "Installing: ${apps}/brannoc.desktop")
