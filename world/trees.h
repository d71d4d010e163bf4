#pragma once

// Builds the swaying trees' shapes, once at start-up.
void BuildTrees();
