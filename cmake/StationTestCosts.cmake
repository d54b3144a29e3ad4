# The tests that take longest, with their seconds in a whole run of a
# fresh clone at one job per core: CTest runs the tests of a fresh build in
# the order they were added, so that one of these, started among the last,
# would hold the whole run while every other slot is idle. Each is given
# its seconds as COST, and CTest starts the costliest first; once a run
# has recorded the tests' own times (Testing/Temporary/CTestCostData.txt),
# CTest orders by those. A test labelled "slow" counts as 60 s at least
# (station_schedule_test in StationTargets.cmake). A name that is gone does
# no harm.
#
# Made by scripts/test-costs from a ctest log (every test of 12 s or
# more): run it again after tests came or grew.
set(STATION_TEST_COSTS
    tst_screen_walk_everyScreenInFrench 104 tst_screen_walk_everyScreenInEnglish 102
    tst_user_journeys 85 tst_station_process 79 tst_automatic_logout 60
    tst_station_kills_killedAtTheRunsEnd 52 tst_stahlwille_locks 39 tst_d_sync_retries 37
    tst_d_abstract_worker 33 tst_stahlwille_check_and_reset 30 tst_tcp_client_defaults 30
    tst_configuration_region 29 tst_modbus_status_connections 29 tst_sequence_editor_screens 29
    tst_station_kills_killedDuringTheRun 28 tst_d_sync_manager 27 tst_station_install 27
    plant_benchmark_smoke 24 tst_sequencer_rework 24 tst_configuration_barcode 23
    tst_d_gui_sequence_restore 23 tst_d_worker_modbus 22 tst_stahlwille_program 22
    tst_hytorc_bluetooth_link 21 tst_nutrunner_run 21 tst_nutrunner_run_generic 21
    tst_step_external_data 21 tst_tcp_client 20 tst_positioning_upload 18 tst_d_sync_observer 17
    tst_label_print_form 17 tst_load_points_worker 17 station_screen_benchmarks_smoke 16
    tst_art_init_status 16 tst_d_sync_file_ready_timeout 16 tst_d_sync_synchronizer 15
    tst_p_driver_serial 15 tst_station_attacks_refusedCommandFloodOnMqtt 15 tst_station_demo 15
    tst_step_tightening_guidance 15 tst_windows_share_manager 15 tst_action_editor_screens 14
    tst_configuration_network 14 tst_d_worker_serial 14 tst_io_screwdriver_results 14
    tst_keyence_camera_commands 14 tst_measurement_picking_forms 14 tst_ptl_picking 14
    tst_step_tightening_order 14 tst_tcp_connection_test 14 tst_baumer_camera_tcp 13
    tst_be_mqtt_client 13 tst_gpio_tool_chain 13 tst_maintenance_storage_pages 13
    tst_p_driver_tcp_keep_alive 13 tst_step_frame 13 tst_d_cmd_tightening_chart 12
    tst_d_python_script 12 tst_main_window 12 tst_stahlwille_serial_listening 12
    tst_station_attacks_floodOfConnectionsAndRequestsOnTheApi 12 tst_step_tool_backup 12
    CACHE INTERNAL "")
