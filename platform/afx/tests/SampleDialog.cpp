/*
 * Defines the sample dialog the tests open: a template of labels, three sorted drop-down
 * selectors, buttons, an edit field and a sorted list box. Its message map sends each notification
 * to a handler that appends a line to events. OnInitDialog fills the selectors and selects their
 * first entries without notifying. PreTranslateMessage records every typed character in typed and
 * drops those listed in swallow. Start and Stop share one rectangle, as Remove shares Add and
 * Load's row; the handlers show or hide the buttons and start or stop the kTick timer.
 */
#include "platform/afx/tests/SampleDialog.h"

#include "platform/afx/WindowSystem.h"

namespace ostrel::afx::tests {
namespace {

// CBS_SORT puts each added entry in its sorted place. CBS_DROPDOWN gives the box an edit field
// that can be typed into.
constexpr DWORD kSelector = CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP;

// Start and Stop share {116, 21, 72, 13}, and Remove spans Add and Load at y 38, so the handlers'
// hiding and showing decides which one is seen. The rate entries are listed out of order on
// purpose, for CBS_SORT to order.
const DialogResource kTemplate{
    kSampleTemplate,
    {"Sample",
     200,
     150,
     {10, "System"},
     WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
     WS_EX_APPWINDOW | WS_EX_CAPTIONOKBTN,
     {
         label("Slot No.", {16, 9, 28, 8}),
         label("Baud Rate", {7, 23, 34, 8}),
         label("Node ID", {15, 40, 28, 8}),
         label("Code (hex)", {7, 54, 40, 8}),
         comboBox(kSlot, {47, 6, 63, 82}, kSelector),
         comboBox(kRate, {47, 21, 63, 81}, kSelector, {"1000 kbps", "    10 kbps", "  125 kbps"}),
         comboBox(kNode, {47, 39, 63, 66}, kSelector),
         pushButton(kStart, "Start", {116, 21, 72, 13}),
         pushButton(kStop, "Stop", {116, 21, 72, 13}),
         pushButton(kAdd, "Add", {116, 38, 36, 13}),
         pushButton(kLoad, "Load", {152, 38, 36, 13}),
         pushButton(kRemove, "Remove", {116, 38, 72, 13}),
         editBox(kCode, {7, 63, 40, 12}, ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP),
         pushButton(kBusy, "Busy", {56, 62, 40, 13}),
         pushButton(kAsk, "Ask", {100, 62, 40, 13}),
         pushButton(kOpen, "Open", {144, 62, 44, 13}),
         listBox(kLines, {7, 80, 181, 60}, LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER),
     }}};

}  // namespace

// Slot, rate, Load and the code field have no entries, so their notifications reach no handler
// here.
BEGIN_MESSAGE_MAP(SampleDlg, CDialog)
ON_CBN_SELCHANGE(kNode, OnSelchangeNode)
ON_LBN_SELCHANGE(kLines, OnSelchangeLines)
ON_BN_CLICKED(kStart, OnStart)
ON_BN_CLICKED(kStop, OnStop)
ON_BN_CLICKED(kAdd, OnAdd)
ON_BN_CLICKED(kRemove, OnRemove)
ON_BN_CLICKED(kBusy, OnBusy)
ON_BN_CLICKED(kAsk, OnAsk)
ON_BN_CLICKED(kOpen, OnOpen)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

SampleDlg::SampleDlg() : CDialog(kSampleTemplate), m_icon(LoadIconW(AfxGetInstanceHandle(), MAKEINTRESOURCEW(128))) {}

// The base runs first. Each DDX_Control must name a control of the matching kind; a wrong kind or
// a missing id makes opening throw (see ModalTest). Stop, Remove, Busy, Ask and Open are reached
// only through the message map and have no wrapper.
void SampleDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, kSlot, m_slot);
  DDX_Control(pDX, kRate, m_rate);
  DDX_Control(pDX, kNode, m_node);
  DDX_Control(pDX, kStart, m_start);
  DDX_Control(pDX, kAdd, m_add);
  DDX_Control(pDX, kLoad, m_load);
  DDX_Control(pDX, kCode, m_code);
  DDX_Control(pDX, kLines, m_lines);
}

// As the consoles fill their selectors: in an order of their own, the sorted boxes put each
// entry in its place; then the first entries are selected without a notification.
BOOL SampleDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The big icon is set by message and the small one through SetIcon(..., FALSE). Both are the
  // icon with id 128.
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_icon));
  SetIcon(m_icon, FALSE);
  // Slots are added from 7 down to 0 with a raw CB_ADDSTRING, and nodes from 127 down with
  // AddString, so both paths go through the sort.
  for (int slot = 7; slot >= 0; --slot) {
    CString text;
    text.Format("%d", slot);
    m_slot.SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.GetString()));
  }
  for (int node = 127; node >= 1; --node) {
    CString text;
    // The blanks make text order numeric: 5 becomes "    5", 42 becomes "  42" and 127 stays
    // "127".
    text.Format(node < 10 ? "    %d" : node < 100 ? "  %d" : "%d", node);
    m_node.AddString(text);
  }
  // CB_SETCURSEL and SetCurSel send no selection change, so events stays empty after opening.
  m_slot.SendMessage(CB_SETCURSEL, 0);
  m_rate.SetCurSel(0);
  m_node.SetCurSel(0);
  // The limit of 4 holds for typing and pasting but not for SetWindowText, as EditTest shows.
  m_code.LimitText(4);
  m_code.SetWindowText("12");
  return TRUE;
}

// Each WM_CHAR is recorded before the swallow check, so swallowed characters still appear in
// typed. Returning TRUE drops the message; anything else goes to the base.
BOOL SampleDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_CHAR) {
    const auto character = static_cast<char32_t>(pMsg->wParam);
    typed.emplace_back(::GetDlgCtrlID(pMsg->hwnd), character);
    if (swallow.find(character) != std::u32string::npos) return TRUE;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

// GetCurSel is zero-based: "  42" gives "node 41".
void SampleDlg::OnSelchangeNode() { events.push_back("node " + std::to_string(m_node.GetCurSel())); }

void SampleDlg::OnSelchangeLines() { events.push_back("line " + std::to_string(m_lines.GetCurSel())); }

// Hiding Start uncovers Stop in the same rectangle. The kTick timer fires every 100 ms until
// OnStop kills it.
void SampleDlg::OnStart() {
  m_start.ShowWindow(SW_HIDE);
  SetTimer(kTick, 100, nullptr);
  events.push_back("start");
}

void SampleDlg::OnStop() {
  KillTimer(kTick);
  m_start.ShowWindow(SW_SHOW);
  events.push_back("stop");
}

void SampleDlg::OnAdd() {
  m_add.ShowWindow(SW_HIDE);
  m_load.ShowWindow(SW_HIDE);
  events.push_back("add");
}

void SampleDlg::OnRemove() {
  m_add.ShowWindow(SW_SHOW);
  m_load.ShowWindow(SW_SHOW);
  events.push_back("remove");
}

void SampleDlg::OnBusy() {
  // Blocks inside the handler for 350 ms.
  Sleep(350);
  events.push_back("busy");
}

void SampleDlg::OnAsk() {
  // IDYES gives "yes", IDNO gives "no", and any other answer gives "?".
  const int answer = MessageBox("Proceed?", "Question", MB_YESNO);
  events.push_back(answer == IDYES ? "yes" : answer == IDNO ? "no" : "?");
}

void SampleDlg::OnOpen() {
  // An open dialog with this as its owner. The owner refuses input while the file dialog is up.
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, "EDS File (*.eds)|*.eds", this);
  events.push_back(dialog.DoModal() == IDOK ? "file " + std::string(dialog.GetPathName()) : "no file");
}

void SampleDlg::OnTimer(UINT_PTR nIDEvent) {
  // The timer id and the window system's current time go into the event: the first tick after
  // Start is "tick 123 @100".
  events.push_back("tick " + std::to_string(nIDEvent) + " @" + std::to_string(windowSystem().now().count()));
  CDialog::OnTimer(nIDEvent);
}

void SampleDlg::OnDestroy() {
  // The base runs first, then "destroy" is added as the dialog's last event.
  CDialog::OnDestroy();
  events.push_back("destroy");
}

}  // namespace ostrel::afx::tests
