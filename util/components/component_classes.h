// Registers the desktop components with the class registry and publishes
// their properties, so that form data can create the folder edit, the time
// spin edit, the tray icon and the form storage by class name and set their
// values. The program calls it once at start-up, before reading any form.
// Each class is also known by the name the components' other edition stores.
// It also registers the library's two cursors with the screen.
#pragma once

#include <utility>
#include <vector>

#include "platform/gui/controls.h"

// The library's cursors: a pointing hand and a hand that drags. The
// desktop's own hand and move shapes stand for their pictures.
constexpr TCursor crUtlHand = 14000;
constexpr TCursor crUtlDragHand = 14001;

void RegisterUtilComponents();
// The other names with the class each creates here.
const std::vector<std::pair<const char*, const char*>>& UtilComponentOtherNames();
