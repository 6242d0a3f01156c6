#pragma once
// The dialog framework as the programs include it: the MFC-shaped classes, message maps, the
// Windows-style types and constants, dialog templates, icons, the wait cursor and Sleep.

#include "platform/afx/CString.h"
#include "platform/afx/Controls.h"
#include "platform/afx/Dialog.h"
#include "platform/afx/DialogTemplate.h"
#include "platform/afx/FileDialog.h"
#include "platform/afx/Icons.h"
#include "platform/afx/MessageMap.h"
#include "platform/afx/Messages.h"
#include "platform/afx/Sleep.h"
#include "platform/afx/Styles.h"
#include "platform/afx/WaitCursor.h"
#include "platform/afx/WinApp.h"
#include "platform/afx/WinTypes.h"
#include "platform/afx/Wnd.h"
