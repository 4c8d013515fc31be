#pragma once

// The numbered texts of the wizard windows, kept in the program's resources
// and put into a window's captions and tool tips by the numbers its
// controls name (in their "Tag" property, or in the tool tip itself).

#include <QString>

#include <optional>

class QWidget;

namespace site::wizard {

// Makes the texts and the wizard's pictures reachable from the resources.
void InitWizardResources();

// The text of that number; nullopt for a number the table lacks.
std::optional<QString> LoadResString(int number);

// The number a property text names: plain decimal digits within the 16-bit
// signed range; nullopt for anything else (an empty text included).
std::optional<int> ResourceReference(const QString &text);

// Puts the numbered texts into the window and its controls. A property that
// names no text, or that a control lacks, keeps its designed value; it
// never fails.
void ApplyResourceCaptions(QWidget *window);

} // namespace site::wizard
