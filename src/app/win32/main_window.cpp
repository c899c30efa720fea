/*
 * Draws and runs the main window with plain Win32 controls. Tables at the top describe the
 * controls in design pixels; CreateControls builds them, and scale_ fits them to the screen.
 * Messages enter at Procedure, go on to Handle, and those from controls reach behaviour_ through
 * Command as a Control value. The behaviour answers through the front-end methods further down,
 * which find the control again by the same value. Create must come before Show, since the
 * controls, the tool tips and the handles that the methods use are made there.
 */
#include "app/win32/main_window.h"

#include <commctrl.h>

#include <algorithm>

#include "app/win32/pictures.h"
#include "app/win32/result_window.h"
#include "desktop/single_instance.h"
#include "win32/file_dialog.h"
#include "win32/message_box.h"
#include "win32/shell.h"
#include "win32/wide_text.h"

namespace somvara::win32 {

namespace {

using desktop::Control;

// a later start finds the running window by its class
const wchar_t* const kWindowClass = desktop::kMainWindowClass;
// In design pixels, like the bands and places below; scale_ turns them into screen pixels when
// they are used.
constexpr int kClientWidth = 725;
constexpr int kClientHeight = 617;
constexpr COLORREF kNavy = RGB(0, 0, 128);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// the bands of the window: Panel3, Panel2, Panel1
constexpr RECT kBands[] = {{0, 0, 725, 81}, {0, 79, 725, 409}, {0, 407, 725, 599}};
// The tops of the second and third band. Each band begins 2 pixels above the end of the one before
// (79 against 81, 407 against 409), so their edges overlap. A control's y is the band's top plus
// its place there: btn_new stands at 79 + 16 = 95.
constexpr int kPanel2Top = 79;
constexpr int kPanel1Top = 407;

// Controls the behaviour talks to have the number 100 + their Control value.
int IdOf(Control control) { return 100 + static_cast<int>(control); }
// This label is no Control, so its number must stay outside the range that starts at 100. Command
// tests it first, and a shared number would hide the other control's clicks.
constexpr int kCopyrightId = 200;

// One row per control the behaviour knows. The text is UTF-8, and the style holds what differs by
// control.
struct ControlDesign {
    Control control;
    const wchar_t* className;
    const char* text;
    DWORD style;
    ControlPlace place;
    // The icon's resource number; 0 means no picture.
    int picture;
};

// Tab stops are given to buttons and lists. The lists allow choosing but not typing, and
// SS_NOPREFIX makes a label show "&" as it is instead of underlining the next letter.
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kLabel = SS_LEFT | SS_NOPREFIX;
// room for the twenty entries a list shows when opened
constexpr int kDroppedHeight = 24 + 20 * 16;

// In tab order; places are in the window's client area: a band's top plus the place in the band.
const ControlDesign kControls[] = {
    {Control::cb_asmuo, WC_COMBOBOXW, "", kList, {198, kPanel2Top + 21, 251, kDroppedHeight}, 0},
    {Control::btn_new, WC_BUTTONW, "Įvesti naują", kButton, {456, kPanel2Top + 16, 117, 35}, SOMVARA_ICON_ADD},
    {Control::btn_koreguoti, WC_BUTTONW, "Koreguoti", kButton, {578, kPanel2Top + 16, 117, 35}, SOMVARA_ICON_EDIT},
    {Control::dt_metai, WC_COMBOBOXW, "", kList, {198, kPanel2Top + 86, 59, kDroppedHeight}, 0},
    {Control::btn_template, WC_BUTTONW, "Atidaryti šabloną", kButton, {509, kPanel2Top + 152, 186, 33}, 0},
    {Control::btn_open,
     WC_BUTTONW,
     "Pasirinkti dokumentą",
     kButton,
     {28, kPanel2Top + 201, 186, 33},
     SOMVARA_ICON_OPEN},
    {Control::lb_dok_pav,
     WC_STATICW,
     "Dokumentas nepasirinktas",
     kLabel | SS_ENDELLIPSIS | SS_NOTIFY,
     {286, kPanel2Top + 209, 215, 16},
     0},
    {Control::btn_valyti, WC_BUTTONW, "Išvalyti", kButton, {509, kPanel2Top + 201, 186, 33}, SOMVARA_ICON_CLEAR},
    {Control::lb_action, WC_STATICW, "VEIKSMAS", kLabel | SS_NOTIFY, {28, kPanel2Top + 255, 667, 16}, 0},
    {Control::btn_gpm312,
     WC_BUTTONW,
     "Formuoti formą  (GPM312.ffdata)",
     kButton | WS_DISABLED,
     {28, kPanel1Top + 22, 310, 43},
     SOMVARA_ICON_DECLARATION},
    {Control::btn_formos, WC_BUTTONW, "Suformuotų formų saugojimo vieta", kButton, {385, kPanel1Top + 22, 310, 43}, 0},
    {Control::btn_papildyti,
     WC_BUTTONW,
     "Papildyti formą  (*.ffdata)",
     kButton | WS_DISABLED,
     {28, kPanel1Top + 86, 310, 43},
     SOMVARA_ICON_SUPPLEMENT},
    {Control::btn_close, WC_BUTTONW, "Uždaryti programą", kButton, {385, kPanel1Top + 86, 310, 43}, SOMVARA_ICON_CLOSE},
};

// Fixed texts that the behaviour does not address. Their places give just x and y, and they are
// created with the number 0, which Command passes over.
struct LabelDesign {
    const char* name;
    const char* text;
    ControlPlace place;
};

const LabelDesign kLabels[] = {
    {"Label1", "Išmokų mokėtojas:", {82, kPanel2Top + 24}},
    {"Label3", "Mokestinis laikotarpis:", {65, kPanel2Top + 89}},
    {"lb_info",
     "Atidarykite Excel šabloną, užpildykite ir išsaugokite jį.  Šabloną rasite čia:",
     {66, kPanel2Top + 160}},
};

// Measures in the font selected into the context, so the caller selects the control's font first.
int TextWidth(HDC context, const std::wstring& text)
{
    SIZE extent = {};
    GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &extent);
    return extent.cx;
}

}  // namespace

// Makes no window yet; Create does. Members are initialised in the order the class declares them,
// so scale_ has to stand before the fonts, and instanceMark_ before behaviour_, which moves
// programFolder away.
Tfrm_export_xml::Tfrm_export_xml(std::filesystem::path programFolder)
    : scale_(ScreenScale()),
      font_(L"Tahoma", 13, false, scale_),
      copyrightFont_(L"Arial", 12, false, scale_),
      copyrightHotFont_(L"Arial", 12, true, scale_),
      instanceMark_(Wide(desktop::InstanceName(programFolder))),
      comeForwardMessage_(RegisterWindowMessageW(desktop::kComeForwardMessage)),
      behaviour_(std::move(programFolder), *this)
{
    keys_.escape = [this] { behaviour_.EscapePressed(); };
    // The two icons handed to the payer dialog. pictures_ keeps owning them.
    payerPictures_ = {Picture(SOMVARA_ICON_OK), Picture(SOMVARA_ICON_CLEAR)};
}

// The window goes first, because its buttons still use the image lists and icons freed after it.
// After a normal close WM_NCDESTROY has set window_ to null and there is nothing left to destroy.
Tfrm_export_xml::~Tfrm_export_xml()
{
    if (window_ != nullptr && IsWindow(window_))
        DestroyWindow(window_);
    for (const HIMAGELIST list : pictureLists_)
        ImageList_Destroy(list);
    for (const HICON picture : pictures_)
        DestroyIcon(picture);
}

// Loaded without LR_SHARED, so the icon belongs to this object; pictures_ remembers it for the
// destructor.
HICON Tfrm_export_xml::Picture(int resource)
{
    const int side = scale_(16);
    const auto picture = static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resource), IMAGE_ICON, side, side, LR_DEFAULTCOLOR));
    pictures_.push_back(picture);
    return picture;
}

void Tfrm_export_xml::Create()
{
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterFormClass(kWindowClass, &Tfrm_export_xml::Procedure,
                      LoadIconW(instance, MAKEINTRESOURCEW(SOMVARA_ICON_PROGRAM)));
    // the system menu and the close box only
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    const DWORD extendedStyle = WS_EX_CONTROLPARENT;
    // The design gives the client area, while CreateWindowExW wants the outer size with caption
    // and frame.
    const SIZE outer = OuterSize(scale_(kClientWidth), scale_(kClientHeight), style, extendedStyle);
    const POINT place = CentredOver(nullptr, outer);
    // The last argument, this, is how Procedure gets from the window to its object.
    window_ = CreateWindowExW(extendedStyle, kWindowClass, L"Somvara", style, place.x, place.y, outer.cx, outer.cy,
                              nullptr, nullptr, instance, this);
    SetObjectName(window_, "frm_export_xml");
    // Marks the window with the name made from its folder, so that windows of the same class can
    // be told apart. WM_DESTROY takes the mark off again.
    SetPropW(window_, instanceMark_.c_str(), window_);
    CreateControls();
    AttachFormKeys(window_, &keys_);
    // Comes last because the behaviour may fill and caption controls at once, and these must exist
    // by then.
    behaviour_.FormCreate();
}

void Tfrm_export_xml::Show(int showCommand)
{
    ShowWindow(window_, showCommand);
    // Paints now and does not wait for the message loop, which starts after Show has returned.
    UpdateWindow(window_);
    SetFocus(ControlHandle(Control::cb_asmuo));
    // a box shown now stands over the window it speaks of
    behaviour_.FormShow();
}

// Windows takes the tab order from the order of creation, so the order of kControls matters here.
void Tfrm_export_xml::CreateControls()
{
    const HFONT font = font_.handle();
    for (const LabelDesign& label : kLabels)
        CreateControl(window_, label.name, WC_STATICW, label.text, kLabel, label.place, 0, scale_, font);
    for (const ControlDesign& design : kControls) {
        const HWND control = CreateControl(window_, desktop::ObjectName(design.control), design.className, design.text,
                                           design.style, design.place, IdOf(design.control), scale_, font);
        // Stored by Control value and not by table position, so the table can be reordered for
        // tabbing without upsetting ControlHandle.
        controls_[static_cast<std::size_t>(design.control)] = control;
        // The button does not free its image list; it is kept here for the destructor to destroy.
        if (design.picture != 0)
            pictureLists_.push_back(SetButtonPicture(control, Picture(design.picture), scale_(16)));
        // The height given in the table, 24 + 20 * 16 = 344, includes the opened list; this asks
        // for at least twenty visible entries to match.
        if (lstrcmpW(design.className, WC_COMBOBOXW) == 0)
            SendMessageW(control, CB_SETMINVISIBLE, 20, 0);
    }

    progressBar_ = CreateControl(window_, "ProgressBar1", PROGRESS_CLASSW, "", 0, {28, kPanel2Top + 276, 667, 16}, 0,
                                 scale_, font);
    SendMessageW(progressBar_, PBM_SETSTEP, 1, 0);

    copyright_ = CreateControl(window_, "lb_copyright", WC_STATICW, SOMVARA_MAKER_NAME, kLabel | SS_NOTIFY,
                               {28, kPanel1Top + 154}, kCopyrightId, scale_, copyrightFont_.handle());
    // The label's parent is not told when the mouse moves over or leaves it, so the label's own
    // messages are watched. The id 0 and the procedure must be the same when WM_DESTROY removes
    // the subclass.
    SetWindowSubclass(copyright_, &Tfrm_export_xml::CopyrightProcedure, 0, reinterpret_cast<DWORD_PTR>(this));

    // the status bar's one panel, 150 pixels wide; nothing writes to it
    const HWND statusBar = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window_,
                                           nullptr, GetModuleHandleW(nullptr), nullptr);
    SetObjectName(statusBar, "StatusBar1");
    int parts[] = {scale_(150)};
    SendMessageW(statusBar, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(parts));

    toolTips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0,
                                0, 0, window_, nullptr, GetModuleHandleW(nullptr), nullptr);
    // Needs toolTips_, so it stands after the tool tip window is made.
    SetToolTip(Control::btn_open, "Pasirinkti dokumentą");
}

// Static because Windows calls it without an object. Messages that arrive while the window has no
// object yet get the default handling.
LRESULT CALLBACK Tfrm_export_xml::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* form = FormOfWindow<Tfrm_export_xml>(window, message, lParam);
    if (form == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    // the handle is known from the first message on, before CreateWindowExW returns it
    if (message == WM_NCCREATE)
        form->window_ = window;
    return form->Handle(message, wParam, lParam);
}

// A case that returns has dealt with the message in full; those that break go on to DefWindowProcW
// at the end.
LRESULT Tfrm_export_xml::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND: Command(LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_PAINT: Paint(); return 0;
    case WM_CTLCOLORSTATIC: {
        const HDC context = reinterpret_cast<HDC>(wParam);
        SetBkColor(context, kCream);
        if (reinterpret_cast<HWND>(lParam) == copyright_)
            SetTextColor(context, copyrightHot_ ? kBlue : kNavy);
        return static_cast<LRESULT>(GetClassLongPtrW(window_, GCLP_HBRBACKGROUND));
    }
    case WM_CTLCOLORBTN:
        // the corners around the buttons' rounded frames
        return static_cast<LRESULT>(GetClassLongPtrW(window_, GCLP_HBRBACKGROUND));
    case WM_SETCURSOR:
        // TRUE ends the handling. Otherwise the default would put the ordinary cursor back at the
        // next mouse move.
        if (busy_ > 0) {
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            return TRUE;
        }
        break;
    case WM_CLOSE:
        // The default handling of WM_CLOSE destroys the window regardless, so the message is not
        // passed on when the behaviour refuses.
        if (behaviour_.FormCloseQuery())
            DestroyWindow(window_);
        return 0;
    // The child windows still exist at this point, so the label's subclass and the object names
    // can be taken off in order. PostQuitMessage then ends the loop in wWinMain with code 0.
    case WM_DESTROY:
        RemovePropW(window_, instanceMark_.c_str());
        RemoveWindowSubclass(copyright_, &Tfrm_export_xml::CopyrightProcedure, 0);
        ForgetObjectNames(window_);
        PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY: {
        // the last message: the system still frees what it keeps for the window
        const HWND gone = window_;
        // Tells the destructor that no window is left. The handle is copied first because the
        // default handling still needs it.
        window_ = nullptr;
        return DefWindowProcW(gone, message, wParam, lParam);
    }
    default:
        // A registered message gets its number at run time, so it cannot be a case label. The
        // number is 0 if registering failed, and WM_NULL is 0 too, hence the second test.
        if (message == comeForwardMessage_ && comeForwardMessage_ != 0) {
            ComeForward();
            // The reply lets the sender know that the window did come forward.
            return desktop::kCameForward;
        }
        break;
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

void Tfrm_export_xml::ComeForward()
{
    if (IsIconic(window_))
        ShowWindow(window_, SW_RESTORE);
    // a dialog the window waits for stays over it
    const HWND shown = GetLastActivePopup(window_);
    SetForegroundWindow(shown);
    BringWindowToTop(shown);
}

void Tfrm_export_xml::Paint()
{
    // BeginPaint also marks the area as drawn; without it Windows would go on sending WM_PAINT.
    PAINTSTRUCT paint;
    const HDC context = BeginPaint(window_, &paint);
    // The band is a copy, so scaling it leaves the table in design pixels.
    for (RECT band : kBands) {
        band = RECT{scale_(band.left), scale_(band.top), scale_(band.right), scale_(band.bottom)};
        // a raised outer and a lowered inner bevel
        DrawEdge(context, &band, EDGE_BUMP, BF_RECT);
    }
    EndPaint(window_, &paint);
}

// Turns a control's number back into its Control value: 103 - 100 = 3. The range test relies on
// cb_asmuo being the first value, and drops what lies outside, such as the fixed labels with
// number 0. STN_CLICKED and BN_CLICKED are both 0, so a click on a label with SS_NOTIFY reaches
// Clicked as well.
void Tfrm_export_xml::Command(int id, int notification)
{
    if (id == kCopyrightId) {
        if (notification == STN_CLICKED)
            behaviour_.lb_copyrightClick();
        return;
    }
    if (id < IdOf(Control::cb_asmuo) || id >= IdOf(Control::cb_asmuo) + desktop::kControlCount)
        return;
    const auto control = static_cast<Control>(id - IdOf(Control::cb_asmuo));
    // only the user's choice in a list raises its change handler, never the program's own refills
    if (notification == CBN_SELCHANGE)
        behaviour_.Changed(control);
    else if (notification == BN_CLICKED)
        behaviour_.Clicked(control);
}

LRESULT CALLBACK Tfrm_export_xml::CopyrightProcedure(HWND label, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                                     DWORD_PTR owner)
{
    auto* form = reinterpret_cast<Tfrm_export_xml*>(owner);
    switch (message) {
    case WM_MOUSEMOVE: {
        form->lb_copyrightMouseMove();
        // One request yields a single WM_MOUSELEAVE, so it is made again with each move.
        TRACKMOUSEEVENT tracking = {sizeof tracking, TME_LEAVE, label, 0};
        TrackMouseEvent(&tracking);
        break;
    }
    case WM_MOUSELEAVE: form->lb_copyrightMouseLeave(); break;
    // TRUE keeps the label's default handling from replacing the hand.
    case WM_SETCURSOR: SetCursor(LoadCursorW(nullptr, IDC_HAND)); return TRUE;
    default: break;
    }
    return DefSubclassProc(label, message, wParam, lParam);
}

void Tfrm_export_xml::lb_copyrightMouseMove()
{
    // Moves arrive in a stream; just the first one needs to change the font and repaint.
    if (copyrightHot_)
        return;
    copyrightHot_ = true;
    // FALSE holds back the redraw until the label has its new size; InvalidateRect then repaints
    // it once, background included.
    SendMessageW(copyright_, WM_SETFONT, reinterpret_cast<WPARAM>(copyrightHotFont_.handle()), FALSE);
    FitLabelToText(copyright_);
    InvalidateRect(copyright_, nullptr, TRUE);
}

void Tfrm_export_xml::lb_copyrightMouseLeave()
{
    // Cleared before the repaint, which reads it in WM_CTLCOLORSTATIC to choose the colour.
    copyrightHot_ = false;
    SendMessageW(copyright_, WM_SETFONT, reinterpret_cast<WPARAM>(copyrightFont_.handle()), FALSE);
    InvalidateRect(copyright_, nullptr, TRUE);
}

// Gives a usable handle once CreateControls has run.
HWND Tfrm_export_xml::ControlHandle(desktop::Control control) const
{
    return controls_[static_cast<std::size_t>(control)];
}

void Tfrm_export_xml::SetCaption(desktop::Control control, const std::string& text)
{
    SetWindowTextUtf8(ControlHandle(control), text);
}

// The first call for a control adds a tool, later calls change its text. TTF_IDISHWND says that
// uId is a window handle, and TTF_SUBCLASS lets the tool tip watch that control's mouse messages
// by itself.
void Tfrm_export_xml::SetToolTip(desktop::Control control, const std::string& text)
{
    TTTOOLINFOW tool = {};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(ControlHandle(control));
    // asked with no text buffer: the tool tip would copy its old text into one, however long
    TTTOOLINFOW asked = tool;
    // The query writes into its argument, which is why it gets the copy and tool stays as filled
    // in above.
    const bool known = SendMessageW(toolTips_, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&asked)) != 0;
    std::wstring wide = Wide(text);
    tool.lpszText = wide.data();
    // the tool tip keeps its own copy of the text
    SendMessageW(toolTips_, known ? TTM_UPDATETIPTEXTW : TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void Tfrm_export_xml::SetEnabled(desktop::Control control, bool enabled)
{
    EnableWindow(ControlHandle(control), enabled);
}

// The lists have no sorting style, so an entry's index in the list equals its index in entries. A
// selected of -1 leaves nothing chosen. Setting the selection this way sends no CBN_SELCHANGE, so
// the behaviour is not called back.
void Tfrm_export_xml::FillList(desktop::Control control, const std::vector<std::string>& entries, int selected)
{
    const HWND list = ControlHandle(control);
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (const std::string& entry : entries)
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(entry).c_str()));
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
}

// CB_GETCURSEL gives -1 when nothing is chosen.
int Tfrm_export_xml::SelectedIndex(desktop::Control control) const
{
    return static_cast<int>(SendMessageW(ControlHandle(control), CB_GETCURSEL, 0, 0));
}

// Shortens just the middle part until the three parts together fit the label's width, and returns
// the text without setting it. before and after stay whole, however narrow the label is.
std::string Tfrm_export_xml::FitMiddle(desktop::Control label, const std::string& before, const std::string& middle,
                                       const std::string& after) const
{
    const HWND control = ControlHandle(label);
    RECT bounds;
    GetClientRect(control, &bounds);
    const HDC context = GetDC(control);
    // A fresh context holds the system's default font, so the label's own is selected for
    // measuring. The previous one is put back before the context is released.
    const HGDIOBJ previous = SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    const std::wstring head = Wide(before);
    const std::wstring tail = Wide(after);
    const std::wstring whole = Wide(middle);
    const auto fits = [&](const std::wstring& shown) {
        // A client rectangle starts at 0, so its right edge is the width.
        return TextWidth(context, head + shown + tail) <= bounds.right;
    };
    std::wstring shown = whole;
    if (!fits(shown)) {
        // the most characters kept, half from each end, around an ellipsis
        std::size_t low = 0;
        std::size_t high = whole.size();
        // An odd count gives the extra character to the front: keeping 5 of "abcdefghij" makes
        // "abc…ij".
        const auto shortened = [&whole](std::size_t kept) {
            const std::size_t front = (kept + 1) / 2;
            return whole.substr(0, front) + L"…" + whole.substr(whole.size() - (kept - front));
        };
        // Halves the range of counts that may fit. With 10 characters it tries 5 first, then 8 if
        // that fits or 2 if not. Rounding up matters: at low 4 and high 5 it tries 5, while
        // rounding down would try 4 again without end.
        while (low < high) {
            const std::size_t kept = (low + high + 1) / 2;
            if (fits(shortened(kept)))
                low = kept;
            else
                high = kept - 1;
        }
        // If nothing fits, low is 0 and the ellipsis alone is left of the middle.
        shown = shortened(low);
    }
    SelectObject(context, previous);
    ReleaseDC(control, context);
    return before + Utf8(shown) + after;
}

void Tfrm_export_xml::SetProgressRange(int maximum)
{
    SendMessageW(progressBar_, PBM_SETRANGE32, 0, static_cast<LPARAM>(maximum));
}

void Tfrm_export_xml::SetProgress(int value) { SendMessageW(progressBar_, PBM_SETPOS, static_cast<WPARAM>(value), 0); }

// Counts instead of switching, so busy stretches can nest: after true, true, false the count is 1
// and the wait cursor stays. Calls must come in pairs. SetCursor changes the cursor at once, and
// WM_SETCURSOR keeps it while the mouse moves.
void Tfrm_export_xml::SetBusy(bool busy)
{
    busy_ += busy ? 1 : -1;
    SetCursor(LoadCursorW(nullptr, busy_ > 0 ? IDC_WAIT : IDC_ARROW));
}

void Tfrm_export_xml::ProcessPendingEvents() { ProcessPendingMessages(); }

std::optional<std::filesystem::path> Tfrm_export_xml::AskFile(const desktop::FileQuestion& question)
{
    return AskOpenFile(window_, question);
}

bool Tfrm_export_xml::ShowMessage(const desktop::Message& message) { return win32::ShowMessage(window_, message); }

// The result window lives for this call alone, on the stack, and has the main window as its
// parent.
void Tfrm_export_xml::ShowResult(const desktop::WrittenResult& result, desktop::ResultActions& actions)
{
    win32::ResultWindow window(window_, result, actions);
    window.Create();
    window.Run();
}

std::optional<desktop::PayerEntry> Tfrm_export_xml::AskPayer(const desktop::PayerEntry& shown)
{
    return win32::AskPayer(window_, shown, payerPictures_);
}

// Files, folders and web addresses go through the same shell call; a path is already wide text
// here, while an address is converted from UTF-8.
bool Tfrm_export_xml::OpenInShell(const std::filesystem::path& fileOrFolder)
{
    return win32::OpenInShell(window_, fileOrFolder.wstring());
}

bool Tfrm_export_xml::OpenWebPage(const std::string& address) { return win32::OpenInShell(window_, Wide(address)); }

// Destroys the window without sending WM_CLOSE, so FormCloseQuery is not asked on this way out.
void Tfrm_export_xml::CloseWindow() { DestroyWindow(window_); }

}  // namespace somvara::win32
