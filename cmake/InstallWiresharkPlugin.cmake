# Copies the dissector into Wireshark's personal Lua plugin folder,
# ~/.local/lib/wireshark/plugins, where Wireshark and tshark load it at start.
#   cmake -DDISSECTOR=FILE -P InstallWiresharkPlugin.cmake
if(NOT DEFINED ENV{HOME} OR "$ENV{HOME}" STREQUAL "")
    message(FATAL_ERROR "HOME is not set: no personal plugin folder to install into")
endif()
set(folder "$ENV{HOME}/.local/lib/wireshark/plugins")
file(MAKE_DIRECTORY "${folder}")
file(COPY "${DISSECTOR}" DESTINATION "${folder}")
get_filename_component(name "${DISSECTOR}" NAME)
message(STATUS "Installed: ${folder}/${name}")
