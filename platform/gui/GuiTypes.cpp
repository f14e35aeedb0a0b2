/*
 * Translates between Qt's values and the small types the windows work with: stored colours into
 * QColor, Qt key codes into virtual keys, Qt modifier and button flags into a shift-state set. The
 * three functions are independent and keep no state; the key-release watcher in Forms.cpp passes
 * its keys through the second one.
 */
#include "GuiTypes.h"

#include <QApplication>
#include <QPalette>

QColor ColorToQColor(TColor color) {
  // A system colour has all eight top bits set, so clBtnFace is 0xFF00000F; a plain 0x00BBGGRR
  // value has none of them and skips the palette.
  if ((color & clSystemColor) == clSystemColor) {
    // Fetched on each call, so a changed application palette takes effect at the next conversion.
    const QPalette palette = QApplication::palette();
    switch (color) {
      case clWindow:
        return palette.color(QPalette::Base);
      case clWindowText:
        return palette.color(QPalette::Text);
      case clHighlight:
        return palette.color(QPalette::Highlight);
      case clHighlightText:
        return palette.color(QPalette::HighlightedText);
      case clBtnFace:
      case clActiveBorder:
        return palette.color(QPalette::Button);
      case clBtnShadow:
        return palette.color(QPalette::Dark);
      case clBtnText:
        return palette.color(QPalette::ButtonText);
      case clBtnHighlight:
        return palette.color(QPalette::Light);
      case cl3DLight:
        return palette.color(QPalette::Midlight);
      default:
        // A system index without a case still gets a usable colour, the window background.
        return palette.color(QPalette::Window);
    }
  }
  // Red sits in the lowest byte: clSkyBlue 0xF0CAA6 gives red 0xA6, green 0xCA, blue 0xF0.
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

uint16_t VirtualKeyFromQt(int qtKey) {
  // Qt numbers these keys by their upper-case ASCII codes, as the virtual keys do (A is 65 in
  // both), so the value passes unchanged.
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
    return static_cast<uint16_t>(qtKey);
  switch (qtKey) {
    case Qt::Key_Backspace:
      return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as a key of its own; a handler tells it from Tab by the shift state
    // only.
    case Qt::Key_Backtab:
      return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return VK_RETURN;
    case Qt::Key_Shift:
      return VK_SHIFT;
    case Qt::Key_Control:
      return VK_CONTROL;
    case Qt::Key_Alt:
      return VK_MENU;
    case Qt::Key_Escape:
      return VK_ESCAPE;
    case Qt::Key_Space:
      return VK_SPACE;
    case Qt::Key_PageUp:
      return VK_PRIOR;
    case Qt::Key_PageDown:
      return VK_NEXT;
    case Qt::Key_End:
      return VK_END;
    case Qt::Key_Home:
      return VK_HOME;
    case Qt::Key_Left:
      return VK_LEFT;
    case Qt::Key_Up:
      return VK_UP;
    case Qt::Key_Right:
      return VK_RIGHT;
    case Qt::Key_Down:
      return VK_DOWN;
    case Qt::Key_Insert:
      return VK_INSERT;
    case Qt::Key_Delete:
      return VK_DELETE;
    case Qt::Key_F2:
      return VK_F2;
    default:
      // KeyUpWatcher hands this 0 on to its handler too, so handlers must expect it.
      return 0;
  }
}

// ssDouble is never set here, since neither argument carries a double click. Ctrl with the left
// button gives bits 4 + 8 = 12.
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  TShiftState state;
  state.Set(ssShift, modifiers & Qt::ShiftModifier);
  state.Set(ssCtrl, modifiers & Qt::ControlModifier);
  state.Set(ssAlt, modifiers & Qt::AltModifier);
  state.Set(ssLeft, buttons & Qt::LeftButton);
  state.Set(ssRight, buttons & Qt::RightButton);
  state.Set(ssMiddle, buttons & Qt::MiddleButton);
  return state;
}
