-- The test server has no seat, cameras or sound cards to share: only its
-- null sinks. Device reservation would ask the session bus for every card.
alsa_monitor.properties["alsa.reserve"] = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
