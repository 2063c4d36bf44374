#pragma once

#include "lookup/lookupsql.h"
#include "program.h"

class QLineEdit;

// The program on a dictionary of the test's own, with the main window on
// screen and its search box at hand.
struct SearchProgram : ProgramFixture
{
    QLineEdit* edit = nullptr;

    bool start(const QList<dictionary::Entry>& entries);

    // Ticks or unticks an option by clicking it, as the user does.
    void setOption(const char* name, bool ticked) const;
    // Opens or closes the advanced panel and ticks its options to match.
    void showOptions(const lookup::SearchOptions& o) const;
    // Select all and Backspace: the box emptied as the user does it.
    void erase() const;
    void retype(const QString& text) const;
};
