/*
 * Gives each main window control its object name as text.
 */
#include "desktop/front_end.h"

namespace somvara::desktop {

const char* ObjectName(Control control)
{
    // Without a default label, compilers that check enum switches can point out a control missing
    // here.
    switch (control) {
    case Control::cb_asmuo: return "cb_asmuo";
    case Control::dt_metai: return "dt_metai";
    case Control::lb_dok_pav: return "lb_dok_pav";
    case Control::lb_action: return "lb_action";
    case Control::btn_new: return "btn_new";
    case Control::btn_koreguoti: return "btn_koreguoti";
    case Control::btn_open: return "btn_open";
    case Control::btn_valyti: return "btn_valyti";
    case Control::btn_gpm312: return "btn_gpm312";
    case Control::btn_papildyti: return "btn_papildyti";
    case Control::btn_formos: return "btn_formos";
    case Control::btn_template: return "btn_template";
    case Control::btn_close: return "btn_close";
    }
    // Reached only by a value no enumerator has, such as 13, one past btn_close.
    return "";
}

}  // namespace somvara::desktop
