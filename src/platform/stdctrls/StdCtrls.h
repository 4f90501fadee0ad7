#pragma once
/// @file
/// All standard controls, and the one call that registers them for creation
/// by class name from form resources.

#include "Bevel.h"
#include "Button.h"
#include "CheckBox.h"
#include "ComboBox.h"
#include "Dialogs.h"
#include "Edit.h"
#include "GroupBox.h"
#include "Image.h"
#include "Label.h"
#include "ListBox.h"
#include "Memo.h"
#include "Panel.h"
#include "ScrollBar.h"
#include "ScrollBox.h"
#include "SpeedButton.h"
#include "StdTypes.h"
#include "TabbedNotebook.h"
#include "Timer.h"

/// Registers every standard control class (the edits, buttons and list boxes too).
/// Safe to call more than once.
void RegisterStdCtrlsClasses();
