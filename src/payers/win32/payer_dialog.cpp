/*
 * Shows a modal dialog for one payer's name and code and returns what the user confirmed. Run
 * builds the window, fills the fields, waits in RunModal and reads the fields before destroying
 * the window. Input is checked twice: the subclass procedures stop refused keys and clean pasted
 * names before the edit sees them, and the change handlers check the resulting text, putting the
 * last accepted one back if need be. These handlers also keep the OK button in step with both
 * fields.
 */
#include "payers/win32/payer_dialog.h"

#include <commctrl.h>

#include <algorithm>

#include "desktop/payer_dialog_rules.h"
#include "win32/form.h"
#include "win32/wide_text.h"

namespace somvara::win32 {

namespace {

namespace rules = desktop::payer_dialog;

const wchar_t kDialogClass[] = L"SomvaraPayerDialog";
constexpr int kClientWidth = 560;
constexpr int kClientHeight = 216;

enum ControlId { kName = 10, kCode, kOk, kCancel };

// One object serves one Run, since finished_ and accepted_ are never set back. It must stay at its
// address while the window lives: the window was created with that address, and the key handlers
// hold it too.
class Tfrm_naujas_xml {
public:
    Tfrm_naujas_xml(HWND owner, const PayerDialogPictures& pictures)
        : owner_(owner), pictures_(pictures), scale_(ScreenScale()), font_(L"Tahoma", 13, false, scale_)
    {
        keys_.escape = [this] { Close(false); };
        // Enter in a field confirms, as soon as both hold text
        keys_.enter = [this] {
            if (IsWindowEnabled(btn_ok))
                SendMessageW(btn_ok, BM_CLICK, 0, 0);
        };
    }

    std::optional<desktop::PayerEntry> Run(const desktop::PayerEntry& shown)
    {
        Create();
        // the edits' change handlers set the OK button, as for typed text; a name longer than
        // the field takes (written into the file by hand) is cut to it, as the field would
        std::wstring name = Wide(rules::Pasted(shown.name));
        // EM_LIMITTEXT bounds what the user enters but not text set by the program, so the cut has
        // to be made here.
        name.resize(std::min(name.size(), rules::kNameLength));
        SetWindowTextW(ed_pav, name.c_str());
        SetWindowTextUtf8(ed_im_kodas, shown.code);
        UpdateOkButton();
        SetFocus(ed_pav);
        RunModal(window_, owner_, finished_);
        std::optional<desktop::PayerEntry> confirmed;
        // The edits are children of the window and go with it, so their text is taken before
        // Destroy.
        if (accepted_)
            confirmed = desktop::PayerEntry{WindowText(ed_pav), WindowText(ed_im_kodas)};
        Destroy();
        return confirmed;
    }

private:
    void Create()
    {
        RegisterFormClass(kDialogClass, &Tfrm_naujas_xml::Procedure, nullptr);
        const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
        const DWORD extendedStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
        const SIZE outer = OuterSize(scale_(kClientWidth), scale_(kClientHeight), style, extendedStyle);
        const POINT place = CentredOver(owner_, outer);
        window_ = CreateWindowExW(extendedStyle, kDialogClass, L"Asmuo", style, place.x, place.y, outer.cx, outer.cy,
                                  owner_, nullptr, GetModuleHandleW(nullptr), this);
        SetObjectName(window_, "frm_naujas_xml");
        AttachFormKeys(window_, &keys_);

        const HFONT font = font_.handle();
        CreateControl(window_, "Label1", WC_STATICW, "Pavadinimas (vardas, pavardė):", SS_LEFT | SS_NOPREFIX, {28, 28},
                      0, scale_, font);
        ed_pav = CreateControl(window_, "ed_pav", WC_EDITW, "", ES_AUTOHSCROLL | WS_TABSTOP, {216, 25, 313, 24}, kName,
                               scale_, font, WS_EX_CLIENTEDGE);
        // a refused ";" is said under the name, so that the key does not seem broken
        lb_refused = CreateControl(window_, "lb_refused", WC_STATICW, "", SS_LEFT | SS_NOPREFIX, {216, 52, 313, 26}, 0,
                                   scale_, font);
        ShowWindow(lb_refused, SW_HIDE);
        CreateControl(window_, "Label4", WC_STATICW, "Įmonės (asmens) kodas:", SS_LEFT | SS_NOPREFIX, {68, 84}, 0,
                      scale_, font);
        ed_im_kodas = CreateControl(window_, "ed_im_kodas", WC_EDITW, "", ES_AUTOHSCROLL | ES_UPPERCASE | WS_TABSTOP,
                                    {216, 81, 113, 24}, kCode, scale_, font, WS_EX_CLIENTEDGE);
        // Disabled while the fields are still empty; once they are filled, UpdateOkButton decides.
        btn_ok = CreateControl(window_, "btn_ok", WC_BUTTONW, "Įvesti", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED,
                               {28, 148, 170, 33}, kOk, scale_, font);
        btn_cancel = CreateControl(window_, "btn_cancel", WC_BUTTONW, "Atšaukti", BS_PUSHBUTTON | WS_TABSTOP,
                                   {359, 148, 170, 33}, kCancel, scale_, font);

        SendMessageW(ed_pav, EM_LIMITTEXT, rules::kNameLength, 0);
        SendMessageW(ed_im_kodas, EM_LIMITTEXT, rules::kCodeLength, 0);
        // A button does not free its image list, so the lists are kept for Destroy; the icons stay
        // the caller's.
        pictureLists_[0] = SetButtonPicture(btn_ok, pictures_.ok, scale_(16));
        pictureLists_[1] = SetButtonPicture(btn_cancel, pictures_.cancel, scale_(16));
        SetWindowSubclass(ed_im_kodas, &Tfrm_naujas_xml::CodeFieldProcedure, 0, 0);
        SetWindowSubclass(ed_pav, &Tfrm_naujas_xml::NameFieldProcedure, 0, 0);
    }

    void Destroy()
    {
        // Each subclass is removed with the same procedure and id that set it, while the fields
        // still exist. The image lists go last, after the buttons that draw from them.
        RemoveWindowSubclass(ed_im_kodas, &Tfrm_naujas_xml::CodeFieldProcedure, 0);
        RemoveWindowSubclass(ed_pav, &Tfrm_naujas_xml::NameFieldProcedure, 0);
        ForgetObjectNames(window_);
        DestroyWindow(window_);
        for (const HIMAGELIST list : pictureLists_)
            ImageList_Destroy(list);
    }

    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* dialog = FormOfWindow<Tfrm_naujas_xml>(window, message, lParam);
        if (dialog != nullptr) {
            switch (message) {
            case WM_COMMAND: dialog->Command(LOWORD(wParam), HIWORD(wParam)); return 0;
            // Answered here because the default handling would destroy the window before Run has
            // read the fields.
            case WM_CLOSE: dialog->Close(false); return 0;
            case WM_CTLCOLORSTATIC:
            case WM_CTLCOLORBTN: {
                // labels and the buttons' corners on the cream face
                const HDC context = reinterpret_cast<HDC>(wParam);
                SetBkColor(context, kCream);
                // The control fills its background with the returned brush; this one belongs to
                // the window class, so nothing is created or freed for each message.
                return static_cast<LRESULT>(GetClassLongPtrW(window, GCLP_HBRBACKGROUND));
            }
            default: break;
            }
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    // Only digits, Backspace and Tab reach the code field; keys that type nothing pass.
    static LRESULT CALLBACK CodeFieldProcedure(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                               DWORD_PTR)
    {
        // Pasted text does not arrive as single characters here; ed_im_kodasChange checks it
        // afterwards.
        if (message == WM_CHAR && !rules::CodeKeyAllowed(static_cast<char32_t>(wParam)))
            return 0;
        return DefSubclassProc(field, message, wParam, lParam);
    }

    // A typed line break or control character is refused; pasted ones become spaces (the
    // edit itself would keep only the first line).
    static LRESULT CALLBACK NameFieldProcedure(HWND field, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                               DWORD_PTR)
    {
        if (message == WM_CHAR && !rules::NameKeyAllowed(static_cast<char32_t>(wParam)))
            return 0;
        if (message == WM_PASTE) {
            const std::wstring pasted = ClipboardText(field);
            const std::wstring oneLine = Wide(rules::Pasted(ui::Utf8(pasted)));
            // Goes in at the caret or over the selection, as a normal paste would, and TRUE lets
            // the user undo it. The change it raises sends the text through ed_pavChange, where
            // the name rules still apply.
            SendMessageW(field, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(oneLine.c_str()));
            return 0;
        }
        return DefSubclassProc(field, message, wParam, lParam);
    }

    static std::wstring ClipboardText(HWND owner)
    {
        std::wstring text;
        if (!OpenClipboard(owner))
            return text;
        // The handle stays the clipboard's: it is unlocked but not freed, and the text is copied
        // out before the clipboard closes. A clipboard without text gives an empty string.
        if (const HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
            if (const auto* chars = static_cast<const wchar_t*>(GlobalLock(data))) {
                text = chars;
                GlobalUnlock(data);
            }
        }
        CloseClipboard();
        return text;
    }

    void Command(int id, int notification)
    {
        if (notification == BN_CLICKED && (id == kOk || id == kCancel)) {
            Close(id == kOk);
        } else if (notification == EN_CHANGE && id == kName) {
            ed_pavChange();
        } else if (notification == EN_CHANGE && id == kCode) {
            ed_im_kodasChange();
        }
    }

    // Putting the old text back raises a second EN_CHANGE inside KeepAccepted, so this handler
    // runs nested. With "Jonas" in the field and a refused ";" added, the inner run sees "Jonas",
    // equal to lastShownName_, and leaves the label alone; the outer run then shows the refusal
    // for the text it read at the start. The next accepted change, say "Jonasx", differs and hides
    // the label.
    void ed_pavChange()
    {
        // what the rules refuse (a ";", pasted text) never stays in the field
        const std::string typed = WindowText(ed_pav);
        if (!KeepAccepted(ed_pav, rules::NameAccepted, acceptedName_)) {
            const std::string said = rules::RefusalText(typed);
            if (!said.empty()) {
                SetWindowTextUtf8(lb_refused, said);
                ShowWindow(lb_refused, SW_SHOW);
            }
            return;
        }
        // the name changed as the user wanted: the last refusal is old news
        if (typed != lastShownName_)
            ShowWindow(lb_refused, SW_HIDE);
        lastShownName_ = typed;
        UpdateOkButton();
    }

    void ed_im_kodasChange()
    {
        if (!KeepAccepted(ed_im_kodas, rules::CodeAccepted, acceptedCode_))
            return;
        // the code is shown in capitals, also when the edit command fills it in
        const std::string text = WindowText(ed_im_kodas);
        const std::string shown = rules::CodeShown(text);
        if (text != shown) {
            // This raises EN_CHANGE again, and the nested run finds the text already as shown and
            // updates the button. CodeShown must therefore leave its own result unchanged, or the
            // calls would not end.
            SetWindowTextUtf8(ed_im_kodas, shown);
            return;
        }
        UpdateOkButton();
    }

    // Puts the field's last accepted text back when the new one is refused; false then.
    static bool KeepAccepted(HWND field, bool (*accepted)(std::string_view), std::string& lastAccepted)
    {
        const std::string text = WindowText(field);
        if (accepted(text)) {
            lastAccepted = text;
            return true;
        }
        // Setting the text calls the change handler again, so the remembered text must pass the
        // same rule. It starts empty, which means a rule has to accept an empty field.
        SetWindowTextUtf8(field, lastAccepted);
        // Setting the text moves the caret to the start; it is put at the end so that typing goes
        // on there.
        const auto end = static_cast<WPARAM>(GetWindowTextLengthW(field));
        SendMessageW(field, EM_SETSEL, end, static_cast<LPARAM>(end));
        return false;
    }

    void UpdateOkButton() { EnableWindow(btn_ok, rules::OkEnabled({WindowText(ed_pav), WindowText(ed_im_kodas)})); }

    void Close(bool accepted)
    {
        // Only marks the outcome; the window lives on until Run has read the fields.
        accepted_ = accepted;
        finished_ = true;
    }

    HWND owner_;
    const PayerDialogPictures& pictures_;
    Scale scale_;
    Font font_;
    FormKeys keys_;
    HWND window_ = nullptr;
    HWND ed_pav = nullptr;
    HWND ed_im_kodas = nullptr;
    HWND btn_ok = nullptr;
    HWND lb_refused = nullptr;
    // The last accepted name ed_pavChange saw, by which it tells a real change from its own
    // restoring of the text.
    std::string lastShownName_;
    HWND btn_cancel = nullptr;
    HIMAGELIST pictureLists_[2] = {};
    std::string acceptedName_;
    std::string acceptedCode_;
    bool finished_ = false;
    bool accepted_ = false;
};

}  // namespace

std::optional<desktop::PayerEntry> AskPayer(HWND owner, const desktop::PayerEntry& shown,
                                            const PayerDialogPictures& pictures)
{
    return Tfrm_naujas_xml(owner, pictures).Run(shown);
}

}  // namespace somvara::win32
