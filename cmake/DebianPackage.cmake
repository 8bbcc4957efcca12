# The Debian package (cpack -G DEB, run by scripts/package.sh): tavlo-editor_<version>_amd64.deb.
# Its dependencies on shared libraries are computed by dpkg-shlibdeps; only what the program
# loads at run time without linking it is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavlo-editor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "morvi soft")
set(CPACK_PACKAGE_CONTACT "morvi soft <support@morvi-soft.example.jp>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION editors)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TAVLO_HOME_PAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The X11 platform plugin is loaded by Qt, not linked.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
# Japanese glyphs, Japanese file dialogs, and the programs that open the manual.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic | fonts-japanese-gothic, qt6-translations-l10n, xdg-utils")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "CSV editor with a Japanese user interface
TavloEditor opens a CSV file or other delimited text as a sheet in a grid.
It reads CP932 (Shift_JIS), UTF-8, UTF-16 and EUC-JP, with comma, TAB,
semicolon or \"|\" between the fields. Cells are edited in an edit line
above the grid, blocks move through the clipboard, and the sheet is saved
back in the encoding it was read in, without destroying the file on disk
when a save fails.
.
It offers undo, find and replace, sorting, inserting and deleting rows and
columns, sheet templates, printing with a preview and the import of Excel
workbooks (xls and xlsx).")
include(CPack)
