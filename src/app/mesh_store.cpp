#include "mesh_store.h"

struct SMeshStore SMeshStore;
