#pragma once
// Installs the font and sprite measurements the UI layout uses (renderers do it themselves;
// call it for layout without a renderer).
namespace Engine {

void InstallRenderMetrics();

}  // namespace Engine
