/*
 * Writes the title text at fixed cursor positions, then holds the program in a polling loop.
 */
#include "common/title_screen.h"

void show_title_screen(display& d) {
    clear_screen(d);
    print_tab(d, 32);
    print_text(d, "> VELMORAN-QUIST <");
    print_newline(d);
    set_text_cursor(d, 3, 26);
    print_text(d, "Eine Sprite-Demo in 16 Farben");
    print_newline(d);
    set_text_cursor(d, 5, 24);
    print_text(d, "Grafik und Code von Velmoran-Quist");
    print_newline(d);
    set_text_cursor(d, 13, 27);
    print_text(d, "Press <Space> to start demo!");
    print_newline(d);
    set_text_cursor(d, 24, 15);
    print_text(d, "<Nummernblock>=Sprite bewegen   <ESC>=Demo abbrechen");
    print_newline(d);
    // An empty read, when no key is waiting, differs from a space too, so polling goes on.
    while (poll_key(d) != " ") {
    }
}
