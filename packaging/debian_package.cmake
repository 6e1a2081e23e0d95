# The Debian package, made by CPack's DEB generator (`make deb`, or cpack in
# the build folder): pelimor_VERSION_ARCH.deb with everything the install
# rules lay down, under /usr. Its Depends line comes from the libraries the
# programs link against (dpkg-shlibdeps, from dpkg-dev).
set(PELIMOR_MAINTAINER "Pelimor developers <pelimor@example.org>" CACHE STRING
  "Maintainer of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelimor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${PELIMOR_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "line-art screen saver of pentagons turning on a figure-eight")
# The extended description, wrapped as it is shown: each line becomes one of
# the control file's, a blank line a paragraph break.
set(CPACK_PACKAGE_DESCRIPTION
"Pelimor draws five nested pentagons whose spokes meet at an anchor
swinging along a figure-eight about the middle of the screen. Every two
seconds a pass strokes the figure 30,000 times while the pen colour
climbs slowly through bands of red, green and blue, so each pass paints
new weaves of colour over the last.

Started from the menu it runs in a maximized window, which Enter closes.
It also runs as the desktop's screen saver under XScreenSaver,
xsecurelock and the MATE and Xfce screen savers, drawing full screen in
the window they give it and leaving as soon as the person comes back.

The package also holds pelimor-render, which draws the same window
without a display and writes it as a PNG.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xscreensaver | xsecurelock")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

include(CPack)
