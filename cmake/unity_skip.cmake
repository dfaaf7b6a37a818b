# Sources left out of the unity build's batches: each defines a file-local
# name (in an unnamed namespace, static, or a class of a test) that another
# source of the same target defines too, or includes a system header that
# clashes with another's (termios and the kernel's termios2), so the two cannot
# share a unit. A new clash shows as a redefinition in a unity_*.cxx unit; add
# the later file here.
set(_qmx_unity_skip
  src/platform/devices/ftdevice_termios2.cpp
  src/platform/devices/ftdevice_tty.cpp
  tests/comm/termios2_probe.cpp
)
list(TRANSFORM _qmx_unity_skip PREPEND ${PROJECT_SOURCE_DIR}/)
# Source properties belong to the folder that defines the target; set them in
# every folder of the build.
set(_qmx_dirs ${PROJECT_SOURCE_DIR})
set(_qmx_todo ${PROJECT_SOURCE_DIR})
while(_qmx_todo)
  list(POP_FRONT _qmx_todo _qmx_dir)
  get_property(_qmx_sub DIRECTORY ${_qmx_dir} PROPERTY SUBDIRECTORIES)
  list(APPEND _qmx_dirs ${_qmx_sub})
  list(APPEND _qmx_todo ${_qmx_sub})
endwhile()
set_source_files_properties(${_qmx_unity_skip} DIRECTORY ${_qmx_dirs}
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
