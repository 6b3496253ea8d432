// The stand-in host: grows here.
