#pragma once
// The resource numbers that the programs' resource scripts and their code share.

// planora's icon, in every size (packaging/planora.svg drawn at build time).
#define PLANORA_ICON_ID 1
