# Sources left out of the unity build's batches: each defines a file-local
# name (in an unnamed namespace, static, or a class of a test) that another
# source of the same target defines too, or includes a system header that
# clashes with another's (termios and the kernel's termios2), so the two cannot
# share a unit. A new clash shows as a redefinition in a unity_*.cxx unit; add
# the later file here.
set(_qmx_unity_skip
  src/charts/engine/series-types/series_polar.cpp
  src/charts/series/palette_series.cpp
  src/comm/comm_sdp.cpp
  src/comm/comm_vendor_discovery.cpp
  src/config/forms/machine_dialogs.cpp
  src/core/service_lock.cpp
  src/evaluation/point_statistics.cpp
  src/evaluation/positioning_live_chart.cpp
  src/evaluation/positioning_report.cpp
  src/link/frame_parser.cpp
  src/modes/pages/fft/fft_chart_step.cpp
  src/modes/pages/fft/fft_page_window.cpp
  src/modes/pages/flatness/flatness_page_window.cpp
  src/modes/pages/positioning/positioning_report_form.cpp
  src/modes/pages/positioning/positioning_table_form.cpp
  src/modes/pages/readout/readout_window.cpp
  src/modes/pages/straightness/straightness_table_window.cpp
  src/modes/pages/straightness/straightness_window.cpp
  src/modes/pages/velocity/velocity_window.cpp
  src/modes/run/straightness/straightness_files.cpp
  src/modes/shell/file_commands.cpp
  src/platform/components/object_text.cpp
  src/platform/components/strings.cpp
  src/platform/controls/extctrls.cpp
  src/platform/controls/stdctrls.cpp
  src/platform/dbus/networkmanager_client.cpp
  src/platform/devices/ftdevice_termios2.cpp
  src/platform/devices/ftdevice_tty.cpp
  src/reports/engine/preview/rp_xml_document.cpp
  src/reports/engine/rp_functions.cpp
  tests/charts/editor/test_axis_page.cpp
  tests/charts/editor/test_format_cursor_editor.cpp
  tests/charts/engine/test_chart.cpp
  tests/charts/engine/test_series.cpp
  tests/charts/engine/test_series_groups.cpp
  tests/charts/engine/test_series_lists.cpp
  tests/charts/engine/test_series_shape.cpp
  tests/charts/engine/test_series_source.cpp
  tests/charts/engine/test_series_sources.cpp
  tests/charts/series/test_smoothing.cpp
  tests/comm/termios2_probe.cpp
  tests/comm/test_comm_vendor_discovery.cpp
  tests/comm/test_comm_wifi.cpp
  tests/core/controls/test_refused_field_closing.cpp
  tests/core/test_language_forms.cpp
  tests/core/test_units.cpp
  tests/evaluation/test_point_statistics.cpp
  tests/evaluation/test_positioning_report.cpp
  tests/evaluation/test_velocity.cpp
  tests/exports/forms/test_route_dialog.cpp
  tests/link/test_connection.cpp
  tests/link/test_end_to_end.cpp
  tests/link/test_frame_parser.cpp
  tests/link/test_receive_thread.cpp
  tests/link/test_send_thread.cpp
  tests/modes/pages/test_dialog_refused_close.cpp
  tests/modes/pages/test_readout_window.cpp
  tests/modes/pages/test_rotate_chart_form.cpp
  tests/modes/pages/test_target_points_form.cpp
  tests/modes/run/test_flatness_page.cpp
  tests/modes/run/test_positioning_files.cpp
  tests/modes/run/test_readout_page.cpp
  tests/modes/run/test_straightness_files.cpp
  tests/modes/run/test_straightness_page.cpp
  tests/modes/sampling/test_fft_sampling.cpp
  tests/modes/sampling/test_sampled_soak.cpp
  tests/modes/service/test_service_settings.cpp
  tests/modes/shell/test_status_info.cpp
  tests/modes/shell/test_units_precision.cpp
  tests/platform/components/test_object_text.cpp
  tests/platform/components/test_strings.cpp
  tests/platform/devices/test_sockets.cpp
  tests/platform/graphics/test_metafile.cpp
  tests/platform/graphics/test_printers.cpp
  tests/platform/rtl/test_message_windows.cpp
  tests/platform/rtl/test_streams.cpp
  tests/reports/engine/test_rp_shapes.cpp
  tests/reports/forms/test_report_protocol.cpp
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
