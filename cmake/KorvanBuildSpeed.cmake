# Compile speed: every compile goes through ccache when it is installed, and every target reads
# the Qt headers from one of two precompiled headers instead of parsing them again.
#
# The cache's base directory is the checkout and the working directory is not hashed, so a
# fresh clone in another folder hits what a build in this one stored.

option(KORVAN_CCACHE "Compile through ccache when it is installed" ON)
option(KORVAN_PCH "Precompile the Qt headers" ON)
if(KORVAN_PCH)
  # A precompiled header that cannot be used is parsed as text in silence; say so instead.
  add_compile_options(-Winvalid-pch)
endif()

find_program(KORVAN_CCACHE_PROGRAM ccache)
if(KORVAN_CCACHE AND KORVAN_CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER
    ${CMAKE_COMMAND} -E env
    "CCACHE_BASEDIR=${PROJECT_SOURCE_DIR}"
    CCACHE_NOHASHDIR=1
    CCACHE_INODECACHE=1
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${KORVAN_CCACHE_PROGRAM})
endif()

# The headers almost every file of its kind includes. Only QtTest's headers look at the
# module macros (QT_WIDGETS_LIB ...), so these two are valid for every target whatever it links.
set(KORVAN_PCH_CORE
  <QByteArray> <QString> <QStringList> <QList> <QHash> <QMap> <QVector> <QObject>
  <QPointer> <QTimer> <QElapsedTimer> <QFile> <QFileInfo> <QDir> <QDateTime> <QLocale>
  <QSettings> <QStringEncoder> <QStringDecoder> <QTextStream> <QRegularExpression>
  <QCoreApplication> <QVariant> <functional> <memory> <vector> <map> <optional>)
set(KORVAN_PCH_WIDGETS ${KORVAN_PCH_CORE}
  <QApplication> <QWidget> <QLabel> <QPushButton> <QToolButton> <QAction> <QMenu>
  <QVBoxLayout> <QHBoxLayout> <QGridLayout> <QDialog> <QDialogButtonBox> <QMessageBox>
  <QPainter> <QPixmap> <QColor> <QCheckBox> <QComboBox> <QLineEdit> <QScrollBar>
  <QHeaderView> <QTableWidget> <QListWidget> <QDockWidget> <QMainWindow> <QKeyEvent>
  <QFileDialog> <QSlider> <QFrame> <QPlainTextEdit> <QStyledItemDelegate>)

# True in OUT when TARGET links Qt's GUI modules, directly or through the project's libraries.
function(korvan_uses_gui target out)
  set(seen "")
  set(todo ${target})
  set(result FALSE)
  while(todo)
    list(POP_FRONT todo t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    if(t MATCHES "^Qt6::(Gui|Widgets)$")
      set(result TRUE)
      break()
    endif()
    if(t MATCHES "^Qt6::")
      continue()
    endif()
    get_target_property(libs ${t} LINK_LIBRARIES)
    get_target_property(ilibs ${t} INTERFACE_LINK_LIBRARIES)
    foreach(l ${libs} ${ilibs})
      if(l AND NOT l MATCHES "-NOTFOUND$" AND NOT l MATCHES "^\\$<")
        list(APPEND todo ${l})
      endif()
    endforeach()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Every C++ target in DIR and below.
function(korvan_targets_in dir out)
  get_directory_property(targets DIRECTORY ${dir} BUILDSYSTEM_TARGETS)
  get_directory_property(subdirs DIRECTORY ${dir} SUBDIRECTORIES)
  foreach(sub ${subdirs})
    korvan_targets_in(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# Called once all targets exist: two small targets hold the precompiled headers and every
# library, program, test and benchmark reuses the one that fits what it links.
function(korvan_precompile_headers)
  if(NOT KORVAN_PCH)
    return()
  endif()
  korvan_targets_in(${PROJECT_SOURCE_DIR} targets)
  set(stub ${PROJECT_BINARY_DIR}/korvan_pch_stub.cpp)
  file(CONFIGURE OUTPUT ${stub} CONTENT "// Holds the precompiled Qt headers.\n")
  add_library(korvan_pch_core STATIC ${stub})
  target_link_libraries(korvan_pch_core PRIVATE Qt6::Core)
  target_precompile_headers(korvan_pch_core PRIVATE ${KORVAN_PCH_CORE})
  add_library(korvan_pch_widgets STATIC ${stub})
  target_link_libraries(korvan_pch_widgets PRIVATE Qt6::Widgets)
  target_precompile_headers(korvan_pch_widgets PRIVATE ${KORVAN_PCH_WIDGETS})
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    korvan_uses_gui(${t} gui)
    if(gui)
      target_precompile_headers(${t} REUSE_FROM korvan_pch_widgets)
    else()
      target_precompile_headers(${t} REUSE_FROM korvan_pch_core)
    endif()
  endforeach()
endfunction()
