from console.launcher import launch

launch()
