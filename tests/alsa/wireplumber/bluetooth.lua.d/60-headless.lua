-- No Bluetooth on a test server, and no login manager to ask about seats
-- (a container has none: its logind part would end wireplumber at start).
bluez_monitor.properties["with-logind"] = false
bluez_monitor.enabled = false
