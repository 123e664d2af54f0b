#pragma once
// The component types of the lite registration popup, its pages and the e-mail popup.

namespace Obrin::QELWorld {

void RegisterLiteRegComponents();

}  // namespace Obrin::QELWorld
