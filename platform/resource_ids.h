// The launcher's own resources, for its resource script and for the code that uses them.
#pragma once

// The manifest that message boxes are shown with (RT_MANIFEST). It is none of the numbers up to 16,
// which Windows reserves for manifests it reads by itself.
#define BoxManifestResource 100
