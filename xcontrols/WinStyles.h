/*
 * Fixes the numeric vocabulary shared by the code that describes controls and the code that reads
 * those descriptions: styles in 32-bit unsigned words, notification codes as signed ints, colours
 * packed into one word. Nothing here holds state; everything is constexpr, so the values can serve
 * as case labels and in compile-time checks. Some constants are single bits to test with &, others
 * are numbers inside a small field that must be masked out and compared, and several are zero or a
 * union of neighbouring bits. The same value recurs in different groups, so a value means
 * something only together with the kind of control or word it came from.
 */
#pragma once
// Window style bits, notification codes and colour values as dialogs describe
// them. The dialog-template layer keeps these bits on every control and the
// controls decide by them, so they carry their usual numeric values.
#include <cstdint>

using COLORREF = std::uint32_t;  // 0x00BBGGRR
// Packs red into the lowest byte, the reverse of the usual 0xRRGGBB notation: RGB(0x12, 0x34,
// 0x56) gives 0x00563412. Each channel keeps only its low eight bits, so it wraps instead of
// clamping: 256 becomes 0 and -1 becomes 255. Callers that compute channels must limit them first.
inline constexpr COLORREF RGB(int r, int g, int b)
{
    return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16);
}
// The three getters undo RGB one byte at a time: for 0x00563412 they give 0x12, 0x34 and 0x56. The
// result is always 0 to 255.
inline constexpr int GetRValue(COLORREF c) { return int(c & 0xFF); }
inline constexpr int GetGValue(COLORREF c) { return int((c >> 8) & 0xFF); }
// The mask matters here: without it, anything in the top byte would leak into blue, as 0xFF563412
// would give 0xFF56 instead of 0x56.
inline constexpr int GetBValue(COLORREF c) { return int((c >> 16) & 0xFF); }

// General window styles.
inline constexpr std::uint32_t WS_OVERLAPPED = 0x00000000u;
// Shares its bit with WS_MAXIMIZEBOX. On a child control the bit means a tab stop, on a top-level
// window a maximize box, so code must know which it has before reading it.
inline constexpr std::uint32_t WS_TABSTOP = 0x00010000u;
inline constexpr std::uint32_t WS_MAXIMIZEBOX = 0x00010000u;
// The same double use as the bit before it: the start of a group on a control, a minimize box on a
// top-level window.
inline constexpr std::uint32_t WS_GROUP = 0x00020000u;
inline constexpr std::uint32_t WS_MINIMIZEBOX = 0x00020000u;
inline constexpr std::uint32_t WS_THICKFRAME = 0x00040000u;
inline constexpr std::uint32_t WS_SYSMENU = 0x00080000u;
inline constexpr std::uint32_t WS_HSCROLL = 0x00100000u;
inline constexpr std::uint32_t WS_VSCROLL = 0x00200000u;
inline constexpr std::uint32_t WS_DLGFRAME = 0x00400000u;
inline constexpr std::uint32_t WS_BORDER = 0x00800000u;
// Not a bit of its own but WS_BORDER | WS_DLGFRAME (0x00800000 | 0x00400000). A plain & test is
// also true for a window with just a border; compare (style & WS_CAPTION) == WS_CAPTION.
inline constexpr std::uint32_t WS_CAPTION = 0x00C00000u;
inline constexpr std::uint32_t WS_MAXIMIZE = 0x01000000u;
inline constexpr std::uint32_t WS_CLIPCHILDREN = 0x02000000u;
inline constexpr std::uint32_t WS_CLIPSIBLINGS = 0x04000000u;
inline constexpr std::uint32_t WS_DISABLED = 0x08000000u;
inline constexpr std::uint32_t WS_VISIBLE = 0x10000000u;
inline constexpr std::uint32_t WS_MINIMIZE = 0x20000000u;
inline constexpr std::uint32_t WS_CHILD = 0x40000000u;
// The top bit of the word. It does not fit a signed 32-bit int as a positive value, one reason to
// keep styles in unsigned variables.
inline constexpr std::uint32_t WS_POPUP = 0x80000000u;

// Extended window styles.
inline constexpr std::uint32_t WS_EX_DLGMODALFRAME = 0x00000001u;
inline constexpr std::uint32_t WS_EX_NOPARENTNOTIFY = 0x00000004u;
inline constexpr std::uint32_t WS_EX_TOPMOST = 0x00000008u;
inline constexpr std::uint32_t WS_EX_ACCEPTFILES = 0x00000010u;
inline constexpr std::uint32_t WS_EX_TRANSPARENT = 0x00000020u;
inline constexpr std::uint32_t WS_EX_MDICHILD = 0x00000040u;
inline constexpr std::uint32_t WS_EX_TOOLWINDOW = 0x00000080u;
inline constexpr std::uint32_t WS_EX_WINDOWEDGE = 0x00000100u;
inline constexpr std::uint32_t WS_EX_CLIENTEDGE = 0x00000200u;
inline constexpr std::uint32_t WS_EX_CONTEXTHELP = 0x00000400u;
inline constexpr std::uint32_t WS_EX_RIGHT = 0x00001000u;
inline constexpr std::uint32_t WS_EX_RTLREADING = 0x00002000u;
inline constexpr std::uint32_t WS_EX_LEFTSCROLLBAR = 0x00004000u;
// Extended styles need a word of their own: this value equals WS_TABSTOP, so mixing the two words
// would turn one meaning into the other.
inline constexpr std::uint32_t WS_EX_CONTROLPARENT = 0x00010000u;
inline constexpr std::uint32_t WS_EX_STATICEDGE = 0x00020000u;
inline constexpr std::uint32_t WS_EX_APPWINDOW = 0x00040000u;

// Dialog styles.
inline constexpr std::uint32_t DS_ABSALIGN = 0x01u;
// The dialog styles all lie in the low 16 bits and the nonzero general styles above them, so both
// can be joined in one style word without touching each other.
inline constexpr std::uint32_t DS_SYSMODAL = 0x02u;
inline constexpr std::uint32_t DS_LOCALEDIT = 0x20u;
inline constexpr std::uint32_t DS_SETFONT = 0x40u;
inline constexpr std::uint32_t DS_MODALFRAME = 0x80u;
inline constexpr std::uint32_t DS_NOIDLEMSG = 0x100u;
inline constexpr std::uint32_t DS_SETFOREGROUND = 0x200u;
inline constexpr std::uint32_t DS_3DLOOK = 0x0004u;
inline constexpr std::uint32_t DS_FIXEDSYS = 0x0008u;
inline constexpr std::uint32_t DS_NOFAILCREATE = 0x0010u;
inline constexpr std::uint32_t DS_CONTROL = 0x0400u;
inline constexpr std::uint32_t DS_CENTER = 0x0800u;
inline constexpr std::uint32_t DS_CENTERMOUSE = 0x1000u;
inline constexpr std::uint32_t DS_CONTEXTHELP = 0x2000u;
// DS_SETFONT | DS_FIXEDSYS (0x40 | 0x08). Both bits must be present; a nonzero & result alone may
// come from DS_SETFONT by itself.
inline constexpr std::uint32_t DS_SHELLFONT = 0x0048u;

// Button styles ("Button"); the low four bits are the button type.
inline constexpr std::uint32_t BS_PUSHBUTTON = 0x0u;
inline constexpr std::uint32_t BS_DEFPUSHBUTTON = 0x1u;
inline constexpr std::uint32_t BS_CHECKBOX = 0x2u;
// The button types count from 0 to 15 and are not flags: 3 has the bits of both BS_DEFPUSHBUTTON
// and BS_CHECKBOX, yet it is neither.
inline constexpr std::uint32_t BS_AUTOCHECKBOX = 0x3u;
inline constexpr std::uint32_t BS_RADIOBUTTON = 0x4u;
inline constexpr std::uint32_t BS_3STATE = 0x5u;
inline constexpr std::uint32_t BS_AUTO3STATE = 0x6u;
inline constexpr std::uint32_t BS_GROUPBOX = 0x7u;
inline constexpr std::uint32_t BS_USERBUTTON = 0x8u;
inline constexpr std::uint32_t BS_AUTORADIOBUTTON = 0x9u;
inline constexpr std::uint32_t BS_PUSHBOX = 0xAu;
inline constexpr std::uint32_t BS_OWNERDRAW = 0xBu;
inline constexpr std::uint32_t BS_SPLITBUTTON = 0xCu;
inline constexpr std::uint32_t BS_DEFSPLITBUTTON = 0xDu;
inline constexpr std::uint32_t BS_COMMANDLINK = 0xEu;
inline constexpr std::uint32_t BS_DEFCOMMANDLINK = 0xFu;
// Take the type out with this mask, then compare: 0x50010003 & 0xF gives 3, BS_AUTOCHECKBOX,
// whatever the general style bits above say.
inline constexpr std::uint32_t BS_TYPEMASK = 0xFu;
inline constexpr std::uint32_t BS_LEFTTEXT = 0x20u;
// Zero, so it can't be tested with &; a button shows text when neither BS_ICON nor BS_BITMAP is
// set.
inline constexpr std::uint32_t BS_TEXT = 0x0u;
inline constexpr std::uint32_t BS_ICON = 0x40u;
inline constexpr std::uint32_t BS_BITMAP = 0x80u;
inline constexpr std::uint32_t BS_LEFT = 0x100u;
inline constexpr std::uint32_t BS_RIGHT = 0x200u;
// BS_LEFT | BS_RIGHT. Check for centring before either side, or mask with 0x300 and compare,
// because a centred button also passes both single-bit tests.
inline constexpr std::uint32_t BS_CENTER = 0x300u;
inline constexpr std::uint32_t BS_TOP = 0x400u;
inline constexpr std::uint32_t BS_BOTTOM = 0x800u;
// The vertical counterpart: BS_TOP | BS_BOTTOM, to be compared under the mask 0xC00.
inline constexpr std::uint32_t BS_VCENTER = 0xC00u;
inline constexpr std::uint32_t BS_PUSHLIKE = 0x1000u;
inline constexpr std::uint32_t BS_MULTILINE = 0x2000u;
inline constexpr std::uint32_t BS_NOTIFY = 0x4000u;
inline constexpr std::uint32_t BS_FLAT = 0x8000u;

// Button states.
inline constexpr std::uint32_t BST_UNCHECKED = 0x0u;
// ModalSeam::SetControlCheck passes this or BST_UNCHECKED to XWin::SetCheck.
inline constexpr std::uint32_t BST_CHECKED = 0x1u;
inline constexpr std::uint32_t BST_INDETERMINATE = 0x2u;
// From here on the states are flags that can accompany a check state held in the low two bits: 0x5
// is checked and pushed. Mask with 0x3 before comparing with BST_CHECKED.
inline constexpr std::uint32_t BST_PUSHED = 0x4u;
inline constexpr std::uint32_t BST_FOCUS = 0x8u;
inline constexpr std::uint32_t BST_HOT = 0x200u;

// Static styles ("Static"); the low five bits are the static type.
inline constexpr std::uint32_t SS_LEFT = 0x00u;
inline constexpr std::uint32_t SS_CENTER = 0x01u;
inline constexpr std::uint32_t SS_RIGHT = 0x02u;
inline constexpr std::uint32_t SS_ICON = 0x03u;
inline constexpr std::uint32_t SS_BLACKRECT = 0x04u;
inline constexpr std::uint32_t SS_GRAYRECT = 0x05u;
inline constexpr std::uint32_t SS_WHITERECT = 0x06u;
inline constexpr std::uint32_t SS_BLACKFRAME = 0x07u;
inline constexpr std::uint32_t SS_GRAYFRAME = 0x08u;
inline constexpr std::uint32_t SS_WHITEFRAME = 0x09u;
inline constexpr std::uint32_t SS_USERITEM = 0x0Au;
inline constexpr std::uint32_t SS_SIMPLE = 0x0Bu;
inline constexpr std::uint32_t SS_LEFTNOWORDWRAP = 0x0Cu;
inline constexpr std::uint32_t SS_OWNERDRAW = 0x0Du;
inline constexpr std::uint32_t SS_BITMAP = 0x0Eu;
inline constexpr std::uint32_t SS_ENHMETAFILE = 0x0Fu;
inline constexpr std::uint32_t SS_ETCHEDHORZ = 0x10u;
inline constexpr std::uint32_t SS_ETCHEDVERT = 0x11u;
inline constexpr std::uint32_t SS_ETCHEDFRAME = 0x12u;
// Five bits, one more than for buttons, because the etched types start at 0x10. With a four-bit
// mask SS_ETCHEDFRAME (0x12) would read as 2, SS_RIGHT.
inline constexpr std::uint32_t SS_TYPEMASK = 0x1Fu;
inline constexpr std::uint32_t SS_REALSIZECONTROL = 0x40u;
inline constexpr std::uint32_t SS_NOPREFIX = 0x80u;
inline constexpr std::uint32_t SS_NOTIFY = 0x100u;
inline constexpr std::uint32_t SS_CENTERIMAGE = 0x200u;
inline constexpr std::uint32_t SS_RIGHTJUST = 0x400u;
inline constexpr std::uint32_t SS_REALSIZEIMAGE = 0x800u;
inline constexpr std::uint32_t SS_SUNKEN = 0x1000u;
inline constexpr std::uint32_t SS_EDITCONTROL = 0x2000u;
inline constexpr std::uint32_t SS_ENDELLIPSIS = 0x4000u;
inline constexpr std::uint32_t SS_PATHELLIPSIS = 0x8000u;
// Both ellipsis bits together, and so equal to SS_ELLIPSISMASK. Mask first, then compare: testing
// for SS_ENDELLIPSIS with & would also accept this style.
inline constexpr std::uint32_t SS_WORDELLIPSIS = 0xC000u;
inline constexpr std::uint32_t SS_ELLIPSISMASK = 0xC000u;

// Edit styles ("Edit").
inline constexpr std::uint32_t ES_LEFT = 0x0000u;
inline constexpr std::uint32_t ES_CENTER = 0x0001u;
inline constexpr std::uint32_t ES_RIGHT = 0x0002u;
// Single bits start here; the alignments before it are the values 0, 1 and 2, with ES_LEFT being
// the absence of the other two.
inline constexpr std::uint32_t ES_MULTILINE = 0x0004u;
inline constexpr std::uint32_t ES_UPPERCASE = 0x0008u;
inline constexpr std::uint32_t ES_LOWERCASE = 0x0010u;
inline constexpr std::uint32_t ES_PASSWORD = 0x0020u;
inline constexpr std::uint32_t ES_AUTOVSCROLL = 0x0040u;
inline constexpr std::uint32_t ES_AUTOHSCROLL = 0x0080u;
inline constexpr std::uint32_t ES_NOHIDESEL = 0x0100u;
inline constexpr std::uint32_t ES_OEMCONVERT = 0x0400u;
inline constexpr std::uint32_t ES_READONLY = 0x0800u;
inline constexpr std::uint32_t ES_WANTRETURN = 0x1000u;
inline constexpr std::uint32_t ES_NUMBER = 0x2000u;

// Combo box styles ("ComboBox").
inline constexpr std::uint32_t CBS_SIMPLE = 0x0001u;
inline constexpr std::uint32_t CBS_DROPDOWN = 0x0002u;
// Equals CBS_SIMPLE | CBS_DROPDOWN, so (style & CBS_DROPDOWN) is also true for a list without an
// edit field. Compare (style & 0x3) with the wanted kind.
inline constexpr std::uint32_t CBS_DROPDOWNLIST = 0x0003u;
inline constexpr std::uint32_t CBS_OWNERDRAWFIXED = 0x0010u;
inline constexpr std::uint32_t CBS_OWNERDRAWVARIABLE = 0x0020u;
inline constexpr std::uint32_t CBS_AUTOHSCROLL = 0x0040u;
inline constexpr std::uint32_t CBS_OEMCONVERT = 0x0080u;
inline constexpr std::uint32_t CBS_SORT = 0x0100u;
inline constexpr std::uint32_t CBS_HASSTRINGS = 0x0200u;
inline constexpr std::uint32_t CBS_NOINTEGRALHEIGHT = 0x0400u;
inline constexpr std::uint32_t CBS_DISABLENOSCROLL = 0x0800u;
inline constexpr std::uint32_t CBS_UPPERCASE = 0x2000u;
inline constexpr std::uint32_t CBS_LOWERCASE = 0x4000u;

// List box styles ("ListBox").
inline constexpr std::uint32_t LBS_NOTIFY = 0x0001u;
// List boxes and combo boxes number like-named styles differently: sorting is 0x0002 here but
// 0x0100 for a combo box, where 0x0002 is CBS_DROPDOWN. Use the prefix that matches the control.
inline constexpr std::uint32_t LBS_SORT = 0x0002u;
inline constexpr std::uint32_t LBS_NOREDRAW = 0x0004u;
inline constexpr std::uint32_t LBS_MULTIPLESEL = 0x0008u;
inline constexpr std::uint32_t LBS_OWNERDRAWFIXED = 0x0010u;
inline constexpr std::uint32_t LBS_OWNERDRAWVARIABLE = 0x0020u;
inline constexpr std::uint32_t LBS_HASSTRINGS = 0x0040u;
inline constexpr std::uint32_t LBS_USETABSTOPS = 0x0080u;
inline constexpr std::uint32_t LBS_NOINTEGRALHEIGHT = 0x0100u;
inline constexpr std::uint32_t LBS_MULTICOLUMN = 0x0200u;
inline constexpr std::uint32_t LBS_WANTKEYBOARDINPUT = 0x0400u;
inline constexpr std::uint32_t LBS_EXTENDEDSEL = 0x0800u;
inline constexpr std::uint32_t LBS_DISABLENOSCROLL = 0x1000u;
inline constexpr std::uint32_t LBS_NODATA = 0x2000u;
inline constexpr std::uint32_t LBS_NOSEL = 0x4000u;
// Reaches into the general styles: LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER, that is 0x1 +
// 0x2 + 0x00200000 + 0x00800000.
inline constexpr std::uint32_t LBS_STANDARD = 0x00A00003u;

// List view styles ("SysListView32").
inline constexpr std::uint32_t LVS_ICON = 0x0000u;
inline constexpr std::uint32_t LVS_REPORT = 0x0001u;
inline constexpr std::uint32_t LVS_SMALLICON = 0x0002u;
inline constexpr std::uint32_t LVS_LIST = 0x0003u;
// The view is a number from 0 to 3. Testing & LVS_REPORT would also match LVS_LIST, and LVS_ICON
// is zero, so mask and compare.
inline constexpr std::uint32_t LVS_TYPEMASK = 0x0003u;
inline constexpr std::uint32_t LVS_SINGLESEL = 0x0004u;
inline constexpr std::uint32_t LVS_SHOWSELALWAYS = 0x0008u;
inline constexpr std::uint32_t LVS_SORTASCENDING = 0x0010u;
inline constexpr std::uint32_t LVS_SORTDESCENDING = 0x0020u;
inline constexpr std::uint32_t LVS_SHAREIMAGELISTS = 0x0040u;
inline constexpr std::uint32_t LVS_NOLABELWRAP = 0x0080u;
inline constexpr std::uint32_t LVS_AUTOARRANGE = 0x0100u;
inline constexpr std::uint32_t LVS_EDITLABELS = 0x0200u;
inline constexpr std::uint32_t LVS_OWNERDATA = 0x1000u;
inline constexpr std::uint32_t LVS_NOSCROLL = 0x2000u;
inline constexpr std::uint32_t LVS_NOCOLUMNHEADER = 0x4000u;
inline constexpr std::uint32_t LVS_NOSORTHEADER = 0x8000u;

// Tree view styles ("SysTreeView32").
inline constexpr std::uint32_t TVS_HASBUTTONS = 0x0001u;
inline constexpr std::uint32_t TVS_HASLINES = 0x0002u;
inline constexpr std::uint32_t TVS_LINESATROOT = 0x0004u;
inline constexpr std::uint32_t TVS_EDITLABELS = 0x0008u;
inline constexpr std::uint32_t TVS_DISABLEDRAGDROP = 0x0010u;
inline constexpr std::uint32_t TVS_SHOWSELALWAYS = 0x0020u;
inline constexpr std::uint32_t TVS_CHECKBOXES = 0x0100u;
inline constexpr std::uint32_t TVS_TRACKSELECT = 0x0200u;
inline constexpr std::uint32_t TVS_SINGLEEXPAND = 0x0400u;
inline constexpr std::uint32_t TVS_FULLROWSELECT = 0x1000u;

// Tab control styles ("SysTabControl32").
inline constexpr std::uint32_t TCS_SCROLLOPPOSITE = 0x0001u;
inline constexpr std::uint32_t TCS_BOTTOM = 0x0002u;
// Deliberately the same bit as TCS_BOTTOM: with TCS_VERTICAL set it puts the tabs on the right,
// without it at the bottom.
inline constexpr std::uint32_t TCS_RIGHT = 0x0002u;
inline constexpr std::uint32_t TCS_MULTISELECT = 0x0004u;
inline constexpr std::uint32_t TCS_FLATBUTTONS = 0x0008u;
inline constexpr std::uint32_t TCS_FORCEICONLEFT = 0x0010u;
inline constexpr std::uint32_t TCS_FORCELABELLEFT = 0x0020u;
inline constexpr std::uint32_t TCS_HOTTRACK = 0x0040u;
inline constexpr std::uint32_t TCS_VERTICAL = 0x0080u;
// The zero styles in this group name defaults: tabs are the absence of TCS_BUTTONS, a single line
// the absence of TCS_MULTILINE. They document a choice but can't be tested or cleared.
inline constexpr std::uint32_t TCS_TABS = 0x0000u;
inline constexpr std::uint32_t TCS_BUTTONS = 0x0100u;
inline constexpr std::uint32_t TCS_SINGLELINE = 0x0000u;
inline constexpr std::uint32_t TCS_MULTILINE = 0x0200u;
inline constexpr std::uint32_t TCS_RIGHTJUSTIFY = 0x0000u;
inline constexpr std::uint32_t TCS_FIXEDWIDTH = 0x0400u;
inline constexpr std::uint32_t TCS_RAGGEDRIGHT = 0x0800u;
inline constexpr std::uint32_t TCS_FOCUSONBUTTONDOWN = 0x1000u;
inline constexpr std::uint32_t TCS_OWNERDRAWFIXED = 0x2000u;
inline constexpr std::uint32_t TCS_TOOLTIPS = 0x4000u;
inline constexpr std::uint32_t TCS_FOCUSNEVER = 0x8000u;

// Progress bar styles ("msctls_progress32").
inline constexpr std::uint32_t PBS_SMOOTH = 0x01u;
inline constexpr std::uint32_t PBS_VERTICAL = 0x04u;
inline constexpr std::uint32_t PBS_MARQUEE = 0x08u;

// Scroll bar and track bar styles.
inline constexpr std::uint32_t SBS_HORZ = 0x0u;
inline constexpr std::uint32_t SBS_VERT = 0x1u;
inline constexpr std::uint32_t TBS_HORZ = 0x0u;
// The vertical bit is 0x2 for a track bar but 0x1 for a scroll bar, so the two constants are not
// interchangeable.
inline constexpr std::uint32_t TBS_VERT = 0x2u;

// Date and time picker styles ("SysDateTimePick32").
inline constexpr std::uint32_t DTS_SHORTDATEFORMAT = 0x0000u;
inline constexpr std::uint32_t DTS_UPDOWN = 0x0001u;
inline constexpr std::uint32_t DTS_SHOWNONE = 0x0002u;
inline constexpr std::uint32_t DTS_LONGDATEFORMAT = 0x0004u;
// Contains the DTS_UPDOWN bit (0x9 = 0x8 | 0x1). A time picker therefore passes the up-down test
// too, and a test for time must compare both bits, not just check for nonzero.
inline constexpr std::uint32_t DTS_TIMEFORMAT = 0x0009u;

// Notification codes a control sends its parent (OnCommand's second argument).
inline constexpr int BN_CLICKED = 0;
inline constexpr int BN_DOUBLECLICKED = 5;
inline constexpr int EN_SETFOCUS = 0x0100;
inline constexpr int EN_KILLFOCUS = 0x0200;
// Codes are compared whole, never as bits: 0x0300 is also EN_SETFOCUS | EN_KILLFOCUS.
inline constexpr int EN_CHANGE = 0x0300;
inline constexpr int EN_UPDATE = 0x0400;
inline constexpr int CBN_SELCHANGE = 1;
inline constexpr int CBN_DBLCLK = 2;
inline constexpr int CBN_SETFOCUS = 3;
inline constexpr int CBN_KILLFOCUS = 4;
// Codes are unique only within one control class: 5 is also BN_DOUBLECLICKED, and 1 is a selection
// change for both combo and list boxes. A handler must identify the control before it interprets
// the code.
inline constexpr int CBN_EDITCHANGE = 5;
inline constexpr int CBN_EDITUPDATE = 6;
inline constexpr int CBN_DROPDOWN = 7;
inline constexpr int CBN_CLOSEUP = 8;
inline constexpr int CBN_SELENDOK = 9;
inline constexpr int CBN_SELENDCANCEL = 10;
inline constexpr int LBN_SELCHANGE = 1;
inline constexpr int LBN_DBLCLK = 2;
// The common and tab codes are negative, which keeps them apart from the codes above; store them
// in a signed type.
inline constexpr int NM_CLICK = -2;
inline constexpr int NM_DBLCLK = -3;
inline constexpr int NM_RCLICK = -5;
inline constexpr int TCN_SELCHANGE = -551;
// Sent before the tab changes, TCN_SELCHANGE after it, though the numbers might suggest otherwise.
inline constexpr int TCN_SELCHANGING = -552;

// Tab item mask bits.
inline constexpr std::uint32_t TCIF_TEXT = 0x0001u;
inline constexpr std::uint32_t TCIF_IMAGE = 0x0002u;
// The bits skip 0x4, so all three together make 0xB, not 0x7.
inline constexpr std::uint32_t TCIF_PARAM = 0x0008u;
