#pragma once
// A key that closes a pop-up — a drop-down list, a calendar, a menu — is that
// pop-up's alone. Qt offers a key press first as a shortcut override, and a
// drop-down list already closes on that offer (Escape, Return, F4, Alt+Down).
// Where the pop-up's own window holds the keyboard (X11), the press itself
// then goes to the closed pop-up and ends there. Where the window beneath
// keeps the keyboard and Qt hands its keys on to the pop-up (a Wayland
// desktop), the press then finds no pop-up any more and reaches that window's
// focused widget: the content editor took the Escape as "close the
// document", a dialog the Return as its OK. The guard ends such a press at
// the window it came to, before any widget or filter of a widget sees it.
namespace PopupKeys {
// Puts the guard on the application (once; later calls change nothing).
// The program does it at start; the content editor's window makes sure of it.
void Install();
}  // namespace PopupKeys
