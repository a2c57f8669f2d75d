// ZorBase library entry: the core services grow around it.
