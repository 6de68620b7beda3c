# One reverse-DNS application ID names the desktop entry, the icon, the
# AppStream component and the desktop file the running program claims, so
# that the desktop ties its windows to the menu entry.
set(PELLAR_APP_ID org.kelvra.PellarUdp)
set(PELLAR_DIST_DIR ${PROJECT_SOURCE_DIR}/dist)
# The icon renders, one folder per size (48x48/, 64x64/, ...), named as the
# hicolor theme names its folders.
file(GLOB PELLAR_ICON_RENDERS CONFIGURE_DEPENDS ${PELLAR_DIST_DIR}/icons/*/${PELLAR_APP_ID}.png)

# The window icon is made from the PNG renders compiled into the program, so
# it needs no SVG image plugin at run time.
set(PELLAR_WINDOW_ICON_DIR :/window-icon)
qt_add_resources(pellar-udp window_icon
    PREFIX /window-icon
    BASE ${PELLAR_DIST_DIR}/icons
    FILES ${PELLAR_ICON_RENDERS})
target_compile_definitions(pellar-udp PRIVATE
    PELLAR_APP_ID="${PELLAR_APP_ID}"
    PELLAR_WINDOW_ICON_DIR="${PELLAR_WINDOW_ICON_DIR}")
