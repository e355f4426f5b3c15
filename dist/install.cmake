# Installation as Debian's own chess engines are laid out (with CMAKE_INSTALL_PREFIX=/usr):
#   games/quillmoor                             the engine
#   share/games/quillmoor/book.bin              the opening book, made at build time by the
#                                               engine's createbook from the team's text book
#   share/games/quillmoor/quillmoor-book.txt    that text book
#   share/man/man6/quillmoor.6.gz               the manual page
#   share/games/plugins/xboard/quillmoor.eng    xboard's engine list entry
#   share/doc/quillmoor/Quillmoor.cfg.sample    every setting with its default
#   share/doc/quillmoor/copyright               the licence, in Debian's machine-readable form
#   share/doc/quillmoor/changelog.gz            what each version brought
# and the Debian package that scripts/package makes from the same rules.
include(GNUInstallDirs)

# The version is the project's (CMakeLists.txt) and nowhere else: the package carries it as it
# is (8.16), the engine's name line as two digits each ("08-16", the text its feature line, the
# ICS greeting and UCI's "id name" have always shown), and the tests read that text from here.
set(QUILLMOOR_VERSION ${PROJECT_VERSION})
string(LENGTH "${PROJECT_VERSION_MAJOR}" major_digits)
string(LENGTH "${PROJECT_VERSION_MINOR}" minor_digits)
set(QUILLMOOR_ENGINE_VERSION "${PROJECT_VERSION_MAJOR}-${PROJECT_VERSION_MINOR}")
if(major_digits EQUAL 1)
  string(PREPEND QUILLMOOR_ENGINE_VERSION 0)
endif()
if(minor_digits EQUAL 1)
  string(REPLACE "-" "-0" QUILLMOOR_ENGINE_VERSION "${QUILLMOOR_ENGINE_VERSION}")
endif()
target_compile_definitions(quillmoor_lib_frontend PUBLIC QUILLMOOR_ENGINE_VERSION="${QUILLMOOR_ENGINE_VERSION}")

set(QUILLMOOR_INSTALL_GAMESDIR games CACHE STRING "Directory of the engine binary, under the prefix")
set(QUILLMOOR_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/games/quillmoor)
set(QUILLMOOR_INSTALL_PLUGINDIR ${CMAKE_INSTALL_DATADIR}/games/plugins/xboard)
set(QUILLMOOR_INSTALL_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/quillmoor)
set(QUILLMOOR_INSTALLED_BOOK ${CMAKE_INSTALL_PREFIX}/${QUILLMOOR_INSTALL_DATADIR}/book.bin)
# Named in the manual page.
set(QUILLMOOR_INSTALLED_TEXT_BOOK ${CMAKE_INSTALL_PREFIX}/${QUILLMOOR_INSTALL_DATADIR}/quillmoor-book.txt)
set(QUILLMOOR_INSTALLED_SAMPLE ${CMAKE_INSTALL_PREFIX}/${QUILLMOOR_INSTALL_DOCDIR}/Quillmoor.cfg.sample)

# The engine falls back on the installed book where its working directory has none.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/src/frontend/files.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS QUILLMOOR_INSTALLED_BOOK="${QUILLMOOR_INSTALLED_BOOK}")

# The book is remade only when the engine or the text book changes: 0.05 s, while the tests link.
set(QUILLMOOR_TEXT_BOOK ${CMAKE_SOURCE_DIR}/book/quillmoor-book.txt)
set(QUILLMOOR_BUILT_BOOK ${CMAKE_BINARY_DIR}/dist/book.bin)
add_custom_command(OUTPUT ${QUILLMOOR_BUILT_BOOK}
  COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/makebook $<TARGET_FILE:quillmoor> ${QUILLMOOR_TEXT_BOOK}
          ${QUILLMOOR_BUILT_BOOK}
  DEPENDS quillmoor ${QUILLMOOR_TEXT_BOOK} ${CMAKE_SOURCE_DIR}/scripts/makebook
  COMMENT "Making the opening book with the engine's createbook"
  VERBATIM)
add_custom_target(quillmoor_book ALL DEPENDS ${QUILLMOOR_BUILT_BOOK})

configure_file(${CMAKE_SOURCE_DIR}/dist/quillmoor.6.in ${CMAKE_BINARY_DIR}/dist/quillmoor.6 @ONLY)

# The manual page and the changelog are installed compressed, as Debian's policy wants them
# (-n: no name or time stamp, so that the same text gives the same file).
set(QUILLMOOR_COMPRESSED_MANUAL ${CMAKE_BINARY_DIR}/dist/quillmoor.6.gz)
set(QUILLMOOR_COMPRESSED_CHANGELOG ${CMAKE_BINARY_DIR}/dist/changelog.gz)
foreach(pair "${CMAKE_BINARY_DIR}/dist/quillmoor.6|${QUILLMOOR_COMPRESSED_MANUAL}"
             "${CMAKE_SOURCE_DIR}/dist/changelog|${QUILLMOOR_COMPRESSED_CHANGELOG}")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 plain)
  list(GET pair 1 compressed)
  add_custom_command(OUTPUT ${compressed}
    COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" gzip ${plain} ${compressed}
    DEPENDS ${plain}
    VERBATIM)
endforeach()
add_custom_target(quillmoor_documents ALL DEPENDS ${QUILLMOOR_COMPRESSED_MANUAL} ${QUILLMOOR_COMPRESSED_CHANGELOG})

install(TARGETS quillmoor RUNTIME DESTINATION ${QUILLMOOR_INSTALL_GAMESDIR})
install(FILES ${QUILLMOOR_BUILT_BOOK} ${QUILLMOOR_TEXT_BOOK} DESTINATION ${QUILLMOOR_INSTALL_DATADIR})
install(FILES ${QUILLMOOR_COMPRESSED_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/dist/quillmoor.eng DESTINATION ${QUILLMOOR_INSTALL_PLUGINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/Quillmoor.cfg.sample ${CMAKE_SOURCE_DIR}/dist/copyright
              ${QUILLMOOR_COMPRESSED_CHANGELOG} DESTINATION ${QUILLMOOR_INSTALL_DOCDIR})

# A quick check of what `cmake --install` puts where, into a scratch DESTDIR.
add_test(NAME install_layout
  COMMAND bash ${CMAKE_SOURCE_DIR}/dist/check-layout ${CMAKE_BINARY_DIR} ${CMAKE_INSTALL_PREFIX} ${QUILLMOOR_VERSION})
set_tests_properties(install_layout PROPERTIES LABELS quick)

# The Debian package (scripts/package): the same files under /usr, Depends from the libraries
# the engine links, as dpkg-shlibdeps finds them.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmoor)
set(CPACK_PACKAGE_VERSION ${QUILLMOOR_VERSION})
set(CPACK_PACKAGE_CONTACT "Quillmoor developers <quillmoor@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "chess engine for xboard and UCI interfaces")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quillmoor is a chess engine without a user interface of its own: a chess
interface such as xboard, or a bridge to an Internet Chess Server, starts it
and talks to it in version 2 of the xboard/WinBoard protocol, or in UCI. It
plays orthodox chess, thinks on its own and on the opponent's time, searches
on several cores, analyses positions and plays its openings from a book.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xboard")
set(CPACK_DEBIAN_PACKAGE_ENHANCES "xboard")
set(CPACK_STRIP_FILES ON)
include(CPack)

# The settings' documents (the sample file, the manual page's list, the README's table) are made
# from the table of settings; this fails when one of them no longer agrees with it
# (`build/settingsdoc write .` in the source directory mends them).
add_test(NAME settings_documents COMMAND settingsdoc check ${CMAKE_SOURCE_DIR})
set_tests_properties(settings_documents PROPERTIES LABELS quick)
