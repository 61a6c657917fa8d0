# The window program Project1 over the core. Qt stays on this side: the libraries it links know
# nothing of widgets.
if(Qt6Widgets_FOUND)
  add_library(daljice_window STATIC
    MainWindow.h MainWindow.cpp
    PictureView.h PictureView.cpp
    WindowDialogs.h WindowDialogs.cpp
    WindowFont.h WindowFont.cpp)
  target_link_libraries(daljice_window PUBLIC daljice_recognition daljice_files Qt6::Widgets)
  set_target_properties(daljice_window PROPERTIES AUTOMOC ON)

  add_executable(Project1 main.cpp)
  target_link_libraries(Project1 PRIVATE daljice_window)
endif()
