// The base lifecycle of a panel: entering shows it, exiting hides it.
#include "framework/ui/QUIPanel.h"

void QUIPanel::Enter() {
    gameObject()->SetActive(true);
}
void QUIPanel::Exit() {
    gameObject()->SetActive(false);
}
