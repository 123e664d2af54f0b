#pragma once
// The full registration's component types for templates: the popup, its form, the date picker
// and its wheels.

namespace Obrin::QELWorld {

void RegisterFullRegComponents();

}  // namespace Obrin::QELWorld
