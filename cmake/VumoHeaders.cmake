# A CI build (VUMO_CI_BUILD) precompiles the headers most sources share,
# once for all: Qt's widgets for the window libraries (the targets with
# AUTOMOC), the same with GoogleTest for the window tests (the programs on
# vumo_gui_test_main), GoogleTest alone for the other tests. A source takes
# a set only when compiled with the set's macros and code model, so a set
# links no more than each of its users (QTest's header reads macros that
# differ between test folders, so it stays out) and every user is -fPIC.
if(NOT VUMO_CI_BUILD)
  return()
endif()
find_package(Qt6 REQUIRED COMPONENTS Widgets Network)
set(vumo_std_headers
  <algorithm> <chrono> <cstdint> <filesystem> <fstream> <functional> <map> <memory> <optional> <set> <sstream>
  <string> <thread> <vector>)
set(vumo_qt_headers
  <QApplication> <QCheckBox> <QComboBox> <QDialog> <QGroupBox> <QLabel> <QLineEdit> <QPushButton> <QTabWidget>
  <QTimer> <QToolButton> <QWidget>)
file(WRITE ${CMAKE_BINARY_DIR}/vumo_headers.cpp "")

# vumo_headers(<set> LIBS <libraries...> HEADERS <headers...>)
function(vumo_headers name)
  cmake_parse_arguments(ARG "" "" "LIBS;HEADERS" ${ARGN})
  add_library(${name} OBJECT ${CMAKE_BINARY_DIR}/vumo_headers.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
  target_compile_options(${name} PRIVATE -fPIC)
endfunction()

vumo_headers(vumo_window_headers LIBS Qt6::Widgets Qt6::Network HEADERS ${vumo_std_headers} ${vumo_qt_headers})
if(VUMO_BUILD_TESTS)
  vumo_headers(vumo_test_headers LIBS GTest::gtest HEADERS <gtest/gtest.h> ${vumo_std_headers})
  vumo_headers(vumo_window_test_headers LIBS GTest::gtest Qt6::Widgets Qt6::Network
    HEADERS <gtest/gtest.h> ${vumo_std_headers} ${vumo_qt_headers} <QTemporaryDir>)
endif()
